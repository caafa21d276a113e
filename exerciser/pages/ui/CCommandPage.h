#pragma once
// A command page on a sheet tab: builds one widget per control of its page
// model, lays them out in label and input rows, hands every edit, selection
// and lost focus to the model's rules and shows the model again after each.
// The page owns its model.

#include "exerciser/pages/PageModel.h"
#include "uikit/PropertyPage.h"

#include <QPointer>

#include <map>
#include <memory>
#include <vector>

class QGridLayout;

namespace exer::pages {

class CCommandPage : public uikit::PropertyPage {
    Q_OBJECT
public:
    // One row of the layout: a label, its input and a trailing label (0 none)
    // in one of the columns.
    struct Row {
        int column = 0;
        int label = 0;
        int input = 0;
        int extra = 0;
    };

    CCommandPage(std::unique_ptr<PageModel> model, std::vector<Row> rows, QWidget* parent = nullptr);
    ~CCommandPage() override;

    PageModel& Model() { return *model_; }
    const PageModel& Model() const { return *model_; }
    QWidget* Control(int id) const;

    // A command of the push-pin frame's buttons (2122-2126).
    void Command(int command);
    // Shows the model's controls again (after a call on the model).
    void Sync();

    // The file dialog of a file control: title, and whether the file must exist.
    void SetFileDialog(const std::string& title, bool mustExist, std::string folder);

    void OnSetActive() override;

signals:
    void commandDone();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void Browse(int id);

    std::unique_ptr<PageModel> model_;
    std::vector<Row> rows_;
    std::map<int, QPointer<QWidget>> widgets_;
    std::map<QObject*, int> ids_;
    bool syncing_ = false;
    std::string fileTitle_ = "Save Memory File";
    bool fileMustExist_ = false;
    std::string folder_;
};

} // namespace exer::pages
