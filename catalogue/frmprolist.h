#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class Tframepro;
}
class QLabel;
class THttpPipeline;
class QTreeWidgetItem;

// The project catalogue page ("项目管理"): the service's projects 15 a page, searched by keyword, filtered by
// type and by favourites, with the favourites marked; the ticked rows are added to or removed from them.
// It sends and routes its own actions ("getprolist", "getfavlist", "setfav") through the pipeline.
class Tframepro final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 15;

    Tframepro(THttpPipeline* pipeline, QWidget* parent);
    ~Tframepro() override;

    // Starts the page: loads the favourites, then the first page of the list.
    // Loads the favourites, then the first page of projects matching key (all when empty).
    void showlist(const QString& key = QString());
    // Back to the page as it was before anybody signed in: no rows, favourites, filters or pager.
    void ResetPage();
    // Asks for one page of the list with the stored filter.
    void LoadPage(int page);
    void ShowPager(bool b);
    // Brings the marks of the listed rows in line with FavList.
    void RefreshFavMarks();

    // Answers of the page's actions.
    void getprolist(const QString& sRtn);
    void getfavlist(const QString& sRtn);
    void setfav(const QString& sRtn);

    // The state the page sends and shows (read by tests).
    const QString& favList() const { return FavList; }
    int curPage() const { return iCurPage; }
    int sumPage() const { return iSumPage; }

protected:
    // A click on a pager link, by the mouse or passed on from the keyboard.
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // The favourites have changed (a "setfav" succeeded): the get-code page's picker is out of date.
    void FavouritesChanged();

private:
    void btnsearchClick();
    void cbofavChange(int index);
    void lblfirstClick();
    void lblpreClick();
    void lblnextClick();
    void lbllastClick();
    void btnfavClick();
    void btncanelfavClick();
    QList<QLabel*> PagerLinks() const;
    // Adds (0) or removes (1) the ticked projects from the favourites, after a question.
    void ChangeFav(int opr);
    // Sets a row's mark; the box is ticked or cleared only when the mark changes.
    void SetRowMark(QTreeWidgetItem* item, bool favourite);
    // Favourite rows are drawn blue.
    void listproAdvancedCustomDrawItem(QTreeWidgetItem* item);

    std::unique_ptr<Ui::Tframepro> ui;
    QLabel* lblempty = nullptr; // what to do, over a list left empty by an account without favourites
    THttpPipeline* pipeline;

    QString FavList;
    int iCurPage = 0;
    int iSumPage = 0;
    int iprotype = 0;
    QString SearchKey;
    int favtype = 0;
    int ifavopr = 0;
};
