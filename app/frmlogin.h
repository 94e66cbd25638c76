#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class Tfmlogin;
}
class Tfmkelomain;

// The login window: exists only while open (ShowLogin of the main window creates it, closing frees it).
class Tfmlogin final : public QWidget {
    Q_OBJECT
public:
    explicit Tfmlogin(Tfmkelomain* owner);
    ~Tfmlogin() override;

    // Fills the window from the account record and shows it.
    void Fill(const QString& user, const QString& pwd, bool repwd, bool autologin);
    // true: "马上登录" and enabled; false: "登录中..." and disabled.
    void SetBtn(bool b);
    // Raises the window above the others.
    void ShowMe();
    // The host is known: the wait panel goes.
    void HideWait();
    // Presses "马上登录" as the user would.
    void ClickLogin();

    void btnloginClick();
    void btnregClick();
    void chkpwdClick();
    void chkautoClick();

protected:
    void closeEvent(QCloseEvent* event) override; // FormClose

private:
    std::unique_ptr<Ui::Tfmlogin> ui;
    Tfmkelomain* owner;
};

// The login window while it is open; null otherwise.
extern Tfmlogin* fmlogin;
