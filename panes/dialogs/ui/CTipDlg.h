#pragma once
// "Tip of the Day": one tip at a time from the help folder's "Quorbit.tip",
// where the next tip begins and whether tips show at start-up kept in the
// "Tip" settings, and the tip's help topic one button away.

#include "panes/dialogs/TipFile.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
namespace plat { class SettingsStore; }

class CTipDlg : public QDialog {
    Q_OBJECT
public:
    // topicPage gives a help topic's page ("" when there is none);
    // showPage shows it.
    struct Help {
        std::function<std::string(std::uint32_t topic)> topicPage;
        std::function<void(const std::string& page)> showPage;
    };
    CTipDlg(plat::SettingsStore& store, std::string key, const std::string& helpFolder, Help help,
            QWidget* parent = nullptr);
    ~CTipDlg() override;

    // Whether tips show at start-up ("StartUp" 0).
    static bool ShowAtStartUp(const plat::SettingsStore& store, const std::string& key);

    void OnNextTip();
    void OnTellMeMore();
    void accept() override;   // "&Close": stores "StartUp"

    QLabel* HeaderLabel() const { return header_; }
    QLabel* TipLabel() const { return tip_; }
    QLabel* FooterLabel() const { return footer_; }
    QCheckBox* StartUpCheck() const { return startUp_; }
    QPushButton* NextButton() const { return next_; }
    QPushButton* MoreButton() const { return more_; }
    QPushButton* CloseButton() const { return close_; }
    std::uint32_t Topic() const { return topic_; }

private:
    void ReadNextTip();
    void ShowTexts();

    plat::SettingsStore& store_;
    std::string key_;
    Help help_;
    std::optional<dialogs::TipFile> file_;
    std::string tipText_, headerText_, footerText_;
    std::uint32_t topic_ = 0;
    QLabel* header_;
    QLabel* tip_;
    QLabel* footer_;
    QCheckBox* startUp_;
    QPushButton* more_;
    QPushButton* next_;
    QPushButton* close_;
};
