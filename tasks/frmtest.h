#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class Tfmsmstest;
}
class TSysInfo;

// The extraction test ("验证码提取测试"): runs the code extraction with the keywords being edited on a sample SMS.
// While it is open the keywords and code type under test are the ones in force; closing it puts back those it
// found. Every test dialog open under the same parameters dialog puts back the same values, the ones in force
// before the first of them opened, whatever order they close in.
class Tfmsmstest final : public QDialog {
    Q_OBJECT
public:
    // settings: those in force, which the test changes while it is open.
    Tfmsmstest(QWidget* owner, TSysInfo& settings);
    ~Tfmsmstest() override;

    QString KeyStr;
    quint8 KeyType = 0;

    void btnokClick();
    // Open: shown and not yet closed.
    bool Open() const { return bopen; }

    void done(int r) override; // every way of closing ends here: FormClose

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::Tfmsmstest> ui;
    TSysInfo& settings;
    QString _TMPKeyStr;
    quint8 _TmpKeyType = 0;
    bool bopen = false;
};
