/*
 * Shows the history window. Filter turns the search box, the date range and the account combo into
 * a THistoryFilter. Search asks the store for matching rows, keeps them in rows and fills a
 * seven-column table; every control change runs Search again. A click on a number or code cell
 * copies that value from rows. Export runs the same filter without the row cap, writes the CSV
 * through a QSaveFile, and remembers the folder to propose it next time in this run.
 */
#include "frmhistory.h"

#include "dllimport.h"
#include "historycsv.h"
#include "historystore.h"

#include "ui_frmhistory.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Empty until the first successful export. It is shared by every history window of the process.
QString lastExportFolder; // of this run

// The result, and who took the number when it was not these windows.
QString ResultText(const THistoryRow& row) {
    // Rows for a sent SMS show the send state; other rows show the task outcome. A task the
    // command line took appends its source, as in "已发送（命令行）".
    const QString result = row.sent ? SendStateText(row.sendState) : OutcomeText(row.outcome);
    const QString source = SourceText(row.source);
    return source.isEmpty() ? result : QStringLiteral("%1（%2）").arg(result, source);
}

} // namespace

Tfmhistory::Tfmhistory(THistoryStore* store, const QString& account, QWidget* parent)
    : QDialog(parent), ui(new Ui::Tfmhistory), store(store) {
    ui->setupUi(this);
    ui->tbhistory->setColumnCount(7);
    ui->tbhistory->setHorizontalHeaderLabels(
        {tr("时间"), tr("账号"), tr("项目"), tr("号码"), tr("验证码"), tr("短信"), tr("结果")});
    ui->tbhistory->horizontalHeader()->setStretchLastSection(false);
    // Only the SMS column stretches; the other columns keep their own widths.
    ui->tbhistory->horizontalHeader()->setSectionResizeMode(kColSms, QHeaderView::Stretch);
    ui->tbhistory->verticalHeader()->hide();
    // The whole time shows: it is what a user looks for first.
    ui->tbhistory->setColumnWidth(kColTime,
                                  fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16);
    // The default range is the last seven days up to today. It filters only while chkdate is
    // checked.
    const QDate today = QDate::currentDate();
    ui->dtfrom->setDate(today.addDays(-7));
    ui->dtto->setDate(today);
    ui->cboaccount->addItem(tr("全部账号"));
    QStringList accounts = store ? store->Accounts() : QStringList();
    if (!account.isEmpty() && !accounts.contains(account))
        accounts.append(account); // nothing of its own yet: still nobody else's rows
    ui->cboaccount->addItems(accounts);
    // findText always finds a non-empty account, because the account was appended above when
    // missing. Index 0 ("全部账号") means no account filter.
    ui->cboaccount->setCurrentIndex(account.isEmpty() ? 0 : ui->cboaccount->findText(account));

    // The signals are connected after the controls are set, so setting the dates and the account
    // above does not trigger a search. The one explicit Search below fills the table.
    connect(ui->edtsearch, &QLineEdit::textChanged, this, &Tfmhistory::Search);
    connect(ui->chkdate, &QCheckBox::toggled, this, [this](bool on) {
        ui->dtfrom->setEnabled(on);
        ui->dtto->setEnabled(on);
        Search();
    });
    connect(ui->dtfrom, &QDateEdit::dateChanged, this, &Tfmhistory::Search);
    connect(ui->dtto, &QDateEdit::dateChanged, this, &Tfmhistory::Search);
    connect(ui->cboaccount, &QComboBox::currentIndexChanged, this, &Tfmhistory::Search);
    connect(ui->tbhistory, &QTableWidget::cellClicked, this, &Tfmhistory::CellClicked);
    connect(ui->btnexport, &QPushButton::clicked, this, &Tfmhistory::btnexportClick);
    Search();
}

Tfmhistory::~Tfmhistory() = default;

THistoryFilter Tfmhistory::Filter() const {
    THistoryFilter filter;
    filter.limit = kShownRows;
    filter.text = ui->edtsearch->text().trimmed();
    if (ui->chkdate->isChecked()) {
        // toMs is the start of the day after dtto, so the half-open range keeps the whole last
        // day. For example, 1 to 3 in the same month covers midnight of day 1 up to midnight of
        // day 4.
        filter.fromMs = ui->dtfrom->date().startOfDay().toMSecsSinceEpoch();
        filter.toMs = ui->dtto->date().addDays(1).startOfDay().toMSecsSinceEpoch();
    }
    if (ui->cboaccount->currentIndex() > 0)
        filter.account = ui->cboaccount->currentText();
    return filter;
}

void Tfmhistory::Search() {
    rows = store ? store->Search(Filter()) : QList<THistoryRow>();
    QTableWidget* table = ui->tbhistory;
    table->setUpdatesEnabled(false);
    table->clearContents();
    // The table rows are made to match rows one for one, so CellClicked can map a clicked row
    // straight back to its record. Updates stay off while the cells are filled.
    table->setRowCount(static_cast<int>(rows.size()));
    for (int n = 0; n < rows.size(); ++n) {
        const THistoryRow& row = rows[n];
        const QString text = row.sent ? tr("发往 %1：%2").arg(row.recipient, row.text) : row.text;
        const QString cells[] = {HistoryTime(row.startedMs),
                                 row.account,
                                 row.project,
                                 row.mobile,
                                 row.code,
                                 QString(text).replace(u'\n', u' ').replace(u'\r', u' '),
                                 ResultText(row)};
        for (int c = 0; c < 7; ++c)
            table->setItem(n, c, new QTableWidgetItem(cells[c]));
        table->item(n, kColSms)->setToolTip(text);
        table->item(n, kColMobile)->setForeground(table->palette().brush(QPalette::Link));
        table->item(n, kColCode)->setForeground(table->palette().brush(QPalette::Link));
    }
    table->setUpdatesEnabled(true);
    // A count equal to kShownRows means the cap may have cut rows off, so the label then says that
    // only the newest rows are shown.
    ui->lblcount->setText(rows.size() < kShownRows
                              ? tr("共%1条，点击号码或验证码即可复制").arg(rows.size())
                              : tr("显示最新%1条（导出包含全部），点击号码或验证码即可复制").arg(rows.size()));
}

void Tfmhistory::CellClicked(int row, int column) {
    // Clicks on any column other than number or code are ignored, as are empty values.
    if (row < 0 || row >= rows.size())
        return;
    const bool mobile = column == kColMobile;
    if (!mobile && column != kColCode)
        return;
    const QString text = mobile ? rows[row].mobile : rows[row].code;
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text);
    ShowNotice((mobile ? tr("%1 号码已复制") : tr("%1 验证码已复制")).arg(text), true, 10);
}

qsizetype Tfmhistory::ExportCsv(const QString& path) {
    THistoryFilter all = Filter();
    // A limit of -1 lifts the cap; every other condition matches the table.
    all.limit = -1;
    const QList<THistoryRow> matching = store ? store->Search(all) : QList<THistoryRow>();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    // QSaveFile replaces path only on a successful commit. A failed export leaves any earlier file
    // at path as it was.
    file.write(HistoryCsv(matching));
    if (!file.commit())
        return -1;
    // Only a successful export updates the remembered folder.
    lastExportFolder = QFileInfo(path).absolutePath();
    return matching.size();
}

QString Tfmhistory::ExportPath() const {
    QString folder = lastExportFolder;
    // A remembered folder that no longer exists falls back, just like an empty one.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a documents folder the dialog would open in the folder the program was started from.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(tr("历史记录.csv"));
}

void Tfmhistory::btnexportClick() {
    const QString path = QFileDialog::getSaveFileName(this, tr("导出CSV"), ExportPath(), QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    // A count of 0 is still a success: the file holds the header line.
    if (const qsizetype written = ExportCsv(path); written >= 0)
        ShowNotice(tr("已导出%1条记录").arg(written), true, 1000);
    else
        ShowNotice(tr("无法写入 %1").arg(path), true, 1500);
}
