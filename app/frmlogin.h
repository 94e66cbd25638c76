#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class Tfmlogin;
}

// The login window: exists only while open (the main window creates it, closing frees it). It checks what the
// user typed and says what the user asked for; the main window acts on it.
class Tfmlogin final : public QWidget {
    Q_OBJECT
public:
    Tfmlogin();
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
    // The password remembered for the account just chosen (AccountChosen), empty for none: it replaces the one filled
    // for the account before (and 记住密码 follows), never one the user typed.
    void FillPassword(const QString& pwd);

    void btnloginClick();
    void btnregClick();
    void chkpwdClick();
    void chkautoClick();

Q_SIGNALS:
    // "马上登录" with a name and a password typed.
    void LoginRequested(const QString& username, const QString& pwd, bool repwd, bool reauto);
    // Another account's name has been typed or picked in the user box.
    void AccountChosen(const QString& username);
    // The window has closed (it is freed after this).
    void Closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override; // forgets the window and tells the program

private:
    std::unique_ptr<Ui::Tfmlogin> ui;
    QString filledUser;     // the account the password field was filled for
    QString filledPassword; // what it was filled with
};

// The login window while it is open; null otherwise.
extern Tfmlogin* fmlogin;
