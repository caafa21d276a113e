#pragma once
// Starts the application object as the program would, in a private
// environment, with message boxes and file dialogs answered by the test.

#include "app/AppVersion.h"
#include "app/Profile.h"
#include "app/TestEnv.h"
#include "app/ui/MainFrame.h"
#include "app/ui/Quorbit2000App.h"
#include "comm/DeviceCommands.h"
#include "comm/HwInfo.h"
#include "comm/Message.h"
#include "resources/ResourceIds.h"
#include "uikit/DocTemplate.h"
#include "uikit/FileDialog.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"
#include "support/EventWait.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qbtest {

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        AnswerMessageBoxes();
        AnswerModalDialogs();
    }
    // Message boxes are answered with `answer` and kept in `boxes`; a test
    // that let real boxes show puts this back.
    void AnswerMessageBoxes() {
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            boxes.push_back(r);
            return answer;
        });
    }
    // Dialogs the program runs on its own (the connect sheet after the
    // device search, ...) are cancelled unless a test answers them. A test
    // that installed its own responder puts this one back before the
    // program's last events run in its tear-down.
    void AnswerModalDialogs() {
        uikit::SetModalResponder([this](QDialog& dialog) -> std::optional<int> {
            dialogs.push_back(dialog.metaObject()->className());
            if (modalAnswer) return modalAnswer(dialog);
            return QDialog::Rejected;
        });
    }
    void TearDown() override {
        if (app) app->Finish();
        app.reset();
        uikit::SetMessageBoxResponder({});
        uikit::SetModalResponder({});
        uikit::SetFileDialogResponder({});
    }
    // Runs the start-up with these arguments; returns InitInstance's result.
    // Unless a test asks for it (showTipAtStart), the settings of the start
    // keep the tip of the day from showing: a store of this version, whose
    // "Tip" "StartUp" is 1 unless the test set it.
    bool Start(std::vector<std::string> args) {
        if (!showTipAtStart) {
            plat::SettingsStore& store = env.Store();
            const std::string root = app::kSettingsRoot;
            if (!store.GetString(root, "Version"))
                store.SetString(root, "Version", app::kProgramVersion);
            if (!store.ValueExists(root + "\\Tip", "StartUp"))
                store.SetDword(root + "\\Tip", "StartUp", 1);
        }
        app = std::make_unique<CQuorbit2000App>();
        argv_ = {"Quorbit5"};
        argv_.insert(argv_.end(), args.begin(), args.end());
        ptrs_.clear();
        for (std::string& a : argv_) ptrs_.push_back(a.data());
        ptrs_.push_back(nullptr);
        int argc = static_cast<int>(argv_.size());
        return app->Start(argc, ptrs_.data());
    }
    CMainFrame* Frame() const { return app ? app->GetMainFrame() : nullptr; }
    // The frame receives a board information message with this record, as
    // from the current device; false when it did not take the message.
    bool SendBoardRecord(const HwInfo_T& record) {
        auto* m = new CMessage(HOST_CMD_BOARD_INFO, 0, sizeof record, &record);
        const bool taken = Frame()->OnDeviceMessage(m);
        if (!taken) delete m;
        return taken;
    }
    // Pumps the Qt loop (and with it the message bus) until the condition holds.
    static bool WaitFor(const std::function<bool()>& condition) {
        return PumpUntil(condition, std::chrono::seconds(30));
    }

    // The open documents of a template that are a Doc.
    template <class Doc>
    std::vector<Doc*> DocumentsOf(res::Id templateId) const
    {
        std::vector<Doc*> docs;
        if (uikit::DocTemplate* t = app ? app->GetDocTemplate(templateId) : nullptr)
            for (const auto& d : t->Documents())
                if (auto* doc = dynamic_cast<Doc*>(d.get()))
                    docs.push_back(doc);
        return docs;
    }
    // Closes every document of the template as a device event does, then
    // deletes the windows as the running loop (a question's) would.
    void CloseDocumentsOf(res::Id templateId)
    {
        for (uikit::Document* doc : DocumentsOf<uikit::Document>(templateId))
            doc->OnCloseDocument();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // File > Open, its file dialog answered with path; false without the command.
    bool OpenByFileMenu(const std::string& path)
    {
        uikit::SetFileDialogResponder([path](const uikit::FileDialogRequest&) {
            uikit::FileDialogResult result;
            result.accepted = true;
            result.path = path;
            return result;
        });
        QAction* open = Frame() ? Frame()->CommandAction(res::ID_FILE_OPEN) : nullptr;
        if (!open)
            return false;
        open->trigger();
        return true;
    }

    // A menu item's caption as the user reads it: no '&' marks.
    static QString Caption(const QAction* a)
    {
        QString text = a->text();
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        text.remove(QLatin1Char('&'));
        text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
        return text;
    }
    // The item of the frame's menu bar at this path of captions, as the user
    // reads them ({"File", "Print Preview"}: no '&' marks, no key); null
    // when the menus hold no such item. Opened collects the menus on the way.
    QAction* MenuItem(const std::vector<std::string>& path, std::vector<QMenu*>* opened = nullptr) const
    {
        if (!Frame() || path.size() == 0)
            return nullptr;
        QList<QAction*> level = Frame()->menuBar()->actions();
        QAction* found = nullptr;
        for (const std::string& step : path) {
            found = nullptr;
            for (QAction* a : level)
                if (!a->isSeparator() && Caption(a) == QString::fromStdString(step)) {
                    found = a;
                    break;
                }
            if (!found)
                return nullptr;
            level.clear();
            if (QMenu* menu = found->menu()) {
                level = menu->actions();
                if (opened)
                    opened->push_back(menu);
            }
        }
        return found;
    }
    // Chooses the item of a pop-up menu (a pane's context menu) by its
    // caption without '&' marks, when it is enabled.
    static bool ChooseFromMenu(QMenu* menu, const std::string& caption)
    {
        if (!menu)
            return false;
        emit menu->aboutToShow();
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator() && Caption(a) == QString::fromStdString(caption)) {
                if (!a->isEnabled())
                    return false;
                a->trigger();
                return true;
            }
        }
        return false;
    }
    // Chooses the menu item as a user does: its menus open (which updates
    // their items), then the item runs when it is enabled. False when there
    // is no such item or it is disabled.
    bool ChooseMenu(const std::vector<std::string>& path)
    {
        std::vector<QMenu*> opened;
        QAction* item = MenuItem(path, &opened);
        if (!item || item->menu())
            return false;
        for (QMenu* menu : opened)
            emit menu->aboutToShow();
        if (!item->isEnabled())
            return false;
        item->trigger();
        return true;
    }

    TestEnv env;
    bool showTipAtStart = false;   // the start leaves "Tip" "StartUp" as it is
    std::unique_ptr<CQuorbit2000App> app;
    std::vector<uikit::MessageBoxRequest> boxes;
    int answer = uikit::IDOK;
    std::vector<std::string> dialogs;   // class names of the modal dialogs run
    uikit::ModalResponder modalAnswer;  // answers them when set

private:
    std::vector<std::string> argv_;
    std::vector<char*> ptrs_;
};

} // namespace qbtest
