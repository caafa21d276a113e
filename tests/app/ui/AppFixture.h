#pragma once
// Starts the application object as the program would, in a private
// environment, with message boxes and file dialogs answered by the test.

#include "app/TestEnv.h"
#include "app/ui/MainFrame.h"
#include "app/ui/Quorbit2000App.h"
#include "uikit/FileDialog.h"
#include "uikit/MessageBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qbtest {

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            boxes.push_back(r);
            return answer;
        });
    }
    void TearDown() override {
        if (app) app->Finish();
        app.reset();
        uikit::SetMessageBoxResponder({});
        uikit::SetFileDialogResponder({});
    }
    // Runs the start-up with these arguments; returns InitInstance's result.
    bool Start(std::vector<std::string> args) {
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

    TestEnv env;
    std::unique_ptr<CQuorbit2000App> app;
    std::vector<uikit::MessageBoxRequest> boxes;
    int answer = uikit::IDOK;

private:
    std::vector<std::string> argv_;
    std::vector<char*> ptrs_;
};

} // namespace qbtest
