#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class Tframepro;
}
class THttpPipeline;

// The project catalogue page ("项目管理"). For now the frame with the operations the main window calls; the
// paged list and the favourites live here once they are built.
class Tframepro final : public QWidget {
    Q_OBJECT
public:
    Tframepro(THttpPipeline* pipeline, QWidget* parent);
    ~Tframepro() override;

    // Starts the page: loads the favourites, then the first page of the list.
    void showlist();

    // Answers routed by the dispatcher; the project list and favourites fill them in.
    void getprolist(const QString& answer);
    void getfavlist(const QString& answer);
    void setfav(const QString& answer);

private:
    std::unique_ptr<Ui::Tframepro> ui;
    THttpPipeline* pipeline;
};
