#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TFrmGetOne;
}

// The specified-number dialog ("获取指定号码"): created once, reused; the last number stays in the field.
class TFrmGetOne final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmGetOne(QWidget* parent = nullptr);
    ~TFrmGetOne() override;

    // Opens the dialog and waits; true when a number was accepted. checkSameMobile is asked first on OK with
    // the trimmed number: false keeps the dialog open (it has told the user why).
    bool Execute(std::function<bool(const QString& mob)> checkSameMobile);

    // The number as typed, untrimmed.
    QString Number() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnOKClick();
    void FocusNumber();

    std::unique_ptr<Ui::TFrmGetOne> ui;
    std::function<bool(const QString& mob)> CheckSameMobile; // of the open dialog
};

// The dialog of the running client, created at start-up.
extern TFrmGetOne* FrmGetOne;
