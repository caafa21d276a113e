#pragma once
// Real message boxes answered as a user answers them, with other events
// arriving while they wait: the program's message bus carries connection
// events and, for a test, board records (BoardRecordMessage) into the boxes'
// modal loops.

#include "comm/HwInfo.h"
#include "platform/MessageBus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qbtest {

// A board record as a message of the bus, handed to take (the frame's reply
// handling) by a BoardRecordReplies while it lives.
inline constexpr std::uint32_t kMsgTestBoardRecord = plat::WM_APP + 0x3F01;

inline plat::BusMessage BoardRecordMessage(const HwInfo_T& record)
{
    plat::BusMessage m;
    m.id = kMsgTestBoardRecord;
    m.data = std::make_shared<HwInfo_T>(record);
    return m;
}

class BoardRecordReplies {
public:
    explicit BoardRecordReplies(std::function<void(const HwInfo_T&)> take)
    {
        handler_ = plat::MessageBus::Main().AddHandler(100, [take = std::move(take)](plat::BusMessage& m) {
            if (m.id != kMsgTestBoardRecord || !m.data)
                return false;
            take(*static_cast<const HwInfo_T*>(m.data.get()));
            return true;
        });
    }
    ~BoardRecordReplies() { plat::MessageBus::Main().RemoveHandler(handler_); }
    BoardRecordReplies(const BoardRecordReplies&) = delete;
    BoardRecordReplies& operator=(const BoardRecordReplies&) = delete;

private:
    plat::MessageBus::HandlerId handler_ = 0;
};

// Answers the real message boxes as a user does, from a timer that runs in
// their modal loops: while the first box waits, the messages of `inside`
// are posted to the program's message bus (its loop handles them), and once
// a marker posted after them has been handled, the box on top is answered
// with a click on `button` (another box with a click on its first button).
// Records every box that showed and the most questions up at once.
class QuestionAnswerer {
public:
    // A question is a box whose text starts with questionStart.
    QuestionAnswerer(std::string questionStart, std::vector<plat::BusMessage> inside, QMessageBox::StandardButton button)
        : questionStart_(std::move(questionStart)), inside_(std::move(inside)), button_(button)
    {
        marker_ = plat::MessageBus::Main().AddHandler(100, [this](plat::BusMessage& m) {
            if (m.id != kMarker)
                return false;
            insideHandled_ = true;
            return true;
        });
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start(5);
    }
    ~QuestionAnswerer() { plat::MessageBus::Main().RemoveHandler(marker_); }
    QuestionAnswerer(const QuestionAnswerer&) = delete;
    QuestionAnswerer& operator=(const QuestionAnswerer&) = delete;

    // When set, the question also waits until this holds (events that the
    // program itself brings, such as a board that comes back).
    std::function<bool()> ready;
    std::vector<std::string> texts;   // every box that showed, in order
    std::size_t mostAtOnce = 0;       // questions up at once
    bool IsQuestion(const std::string& text) const { return text.starts_with(questionStart_); }
    std::vector<std::string> Questions() const
    {
        std::vector<std::string> q;
        for (const std::string& t : texts)
            if (IsQuestion(t))
                q.push_back(t);
        return q;
    }
    bool insideHandled() const { return insideHandled_; }
    bool answered() const { return answered_; }

private:
    static constexpr std::uint32_t kMarker = plat::WM_APP + 0x3F00;
    void Tick()
    {
        std::vector<QMessageBox*> up;
        std::size_t questions = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                up.push_back(box);
                questions += IsQuestion(box->text().toStdString());
            }
        mostAtOnce = std::max(mostAtOnce, questions);
        for (QMessageBox* box : up)
            if (std::none_of(seen_.begin(), seen_.end(), [box](const QPointer<QMessageBox>& s) { return s == box; })) {
                seen_.emplace_back(box);
                texts.push_back(box->text().toStdString());
            }
        if (up.empty())
            return;
        if (!posted_) {
            posted_ = true;
            for (plat::BusMessage& m : inside_)
                plat::MessageBus::Main().Post(std::move(m));
            plat::MessageBus::Main().Post(kMarker);
            return;
        }
        // A second question stacked on the first is a failure already:
        // answer it too so that the test ends.
        if ((!insideHandled_ || (ready && !ready())) && questions < 2)
            return;
        auto* top = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!top)
            return;
        // Another box (a warning about the board that came back): its
        // first button.
        const bool question = IsQuestion(top->text().toStdString());
        QAbstractButton* button = question ? top->button(button_) : top->buttons().value(0);
        if (button) {
            QTest::mouseClick(button, Qt::LeftButton);
            answered_ = answered_ || question;
        }
    }
    std::string questionStart_;
    std::vector<plat::BusMessage> inside_;
    QMessageBox::StandardButton button_;
    plat::MessageBus::HandlerId marker_ = 0;
    QTimer timer_;
    bool posted_ = false;
    bool insideHandled_ = false;
    bool answered_ = false;
    std::vector<QPointer<QMessageBox>> seen_;
};

} // namespace qbtest
