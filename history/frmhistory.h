#pragma once

#include "historyrecords.h"

#include <QDialog>

#include <memory>

namespace Ui {
class Tfmhistory;
}
class THistoryStore;

// The history window ("历史记录"): the numbers and codes of earlier tasks, newest first, narrowed by a search,
// a date range and an account; a click on a number or code copies it; the rows shown export to CSV.
class Tfmhistory final : public QDialog {
    Q_OBJECT
public:
    // account: the one signed in, whose rows the window shows first (another account's codes are not for
    // whoever sits at a shared computer); empty shows all.
    Tfmhistory(THistoryStore* store, const QString& account, QWidget* parent);
    ~Tfmhistory() override;

    // The window shows the newest rows of a search; the export has them all.
    static constexpr int kShownRows = 200;
    static constexpr int kColTime = 0, kColAccount = 1, kColProject = 2, kColMobile = 3, kColCode = 4, kColSms = 5,
                         kColOutcome = 6;

    // Reads the rows again with the filter of the controls.
    void Search();
    const QList<THistoryRow>& Rows() const { return rows; }
    // Writes every row of the search shown (not only the newest kShownRows) to path: how many, or -1 when it
    // could not be written.
    qsizetype ExportCsv(const QString& path);
    // Where 导出CSV proposes to write: the folder of the last export of this run, else the documents folder.
    QString ExportPath() const;

private:
    THistoryFilter Filter() const;
    void CellClicked(int row, int column);
    void btnexportClick();

    std::unique_ptr<Ui::Tfmhistory> ui;
    THistoryStore* store;
    QList<THistoryRow> rows;
};
