#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class Tfrmcode;
}
class QSpinBox;
class THttpPipeline;

// The get-code page ("获取验证码"). For now the frame with the operations the main window calls; the project
// picker, number requests and task frames live here once they are built.
class Tfrmcode final : public QWidget {
    Q_OBJECT
public:
    Tfrmcode(THttpPipeline* pipeline, QWidget* parent);
    ~Tfrmcode() override;

    // Asks for the favourite projects: itype 0 all (keystr empty), 1 those matching keystr.
    void GetFavProlist(int itype, const QString& keystr);
    // Shows the service's information page BaseUrl + "info/info.html" in the task area (through the plug-in).
    void ShowWeb();
    // true: the first-number guide is shown on the first numbers obtained.
    void SetFirst(bool b);
    bool FirstArmed() const { return itip1 == 1; }

    // Answers routed by the dispatcher; the project picker and number requests fill them in.
    void getfavpro(const QString& answer);
    void getMobilenum(const QString& answer);

    QSpinBox* upnum() const;

private:
    std::unique_ptr<Ui::Tfrmcode> ui;
    THttpPipeline* pipeline;
    int itip1 = 0;
};
