#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class Tfmpara;
}
class TSysInfo;

// The parameters dialog ("参数设置"): poll interval, automatic extraction, code type, keywords and what happens
// when a code arrives. It only edits;
// the owner applies and saves after OK.
class Tfmpara final : public QDialog {
    Q_OBJECT
public:
    // inForce: the settings the program works with, which the extraction tests try their keywords on.
    Tfmpara(QWidget* owner, TSysInfo& inForce);
    ~Tfmpara() override;

    // Shows the dialog modally, filled from sys; on OK writes the values back into sys and returns true.
    static bool Execute(QWidget* owner, TSysInfo& sys);

    void Fill(const TSysInfo& sys);
    void Apply(TSysInfo& sys) const;

    void Button1Click();
    void Button3Click();
    void rbnumClick();
    void rbnzClick();

    void done(int r) override; // closes the test dialogs still open first, so they put their values back

private:
    void KeywordsMissing();

    std::unique_ptr<Ui::Tfmpara> ui;
    TSysInfo& inForce;
};
