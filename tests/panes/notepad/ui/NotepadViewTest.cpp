// The notepad's document and view: opening and saving files as bytes, the
// size limit, NUL bytes, Save As's proposed name, a failing save, word wrap
// and the font from the frame, find through the view's keys.

#include "appbase/FrameServices.h"
#include "panes/notepad/ui/CNotepadDoc.h"
#include "panes/notepad/ui/CNotepadFindDialog.h"
#include "panes/notepad/ui/CNotepadView.h"
#include "platform/Files.h"
#include "uikit/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Stands in for the frame. The font comes from a field the test can change, and the file prompt is
// answered from answer, where an empty string means the user cancelled.
class NotepadServices : public appbase::IFrameServices {
public:
    appbase::FontInfo GetNotepadFont() override { return font; }
    bool PromptFileName(std::string& fileName, unsigned, unsigned, bool, unsigned) override
    {
        // fileName carries the proposed name in and the chosen one out, so the proposal is
        // recorded before it is overwritten.
        proposed.push_back(fileName);
        if (answer.empty())
            return false;
        fileName = answer;
        return true;
    }
    appbase::FontInfo font = appbase::CourierFont();
    std::vector<std::string> proposed;
    std::string answer;
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The empty second iterator marks the end of the stream. A missing file gives an empty string,
    // not an error.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // when the function returns. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

class NotepadView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name into the pattern itself, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/qb_notepad.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Set before the view is made, because a new view takes its font and its wrap state from
        // the frame services.
        appbase::SetFrameServices(&services_);
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            messages_.push_back(r.text);
            return uikit::IDOK;
        });
        doc_ = std::make_unique<CNotepadDoc>();
        view_ = new CNotepadView(doc_.get());
        view_->resize(400, 300);
        view_->show();
    }
    void TearDown() override
    {
        // The view goes before the document it was given, and both go before the frame services
        // are taken away.
        delete view_;
        doc_.reset();
        uikit::SetMessageBoxResponder({});
        appbase::SetFrameServices(nullptr);
        std::filesystem::remove_all(dir_);
    }
    std::string Path(const char* name) const { return dir_ + "/" + name; }

    std::string dir_;
    NotepadServices services_;
    std::vector<std::string> messages_;
    std::unique_ptr<CNotepadDoc> doc_;
    CNotepadView* view_ = nullptr;
};

TEST_F(NotepadView, SizeLimitTable)
{
    // 1048575 bytes is the largest size that opens, and one byte more is refused. An empty file is
    // valid.
    const struct {
        std::size_t size;
        bool opens;
    } cases[] = {{1048575, true}, {1048576, false}, {0, true}};
    for (const auto& c : cases) {
        messages_.clear();
        // Known text goes in first, so that a refused file can be seen to leave the view's
        // contents alone.
        view_->SetText(u"before");
        const std::string path = Path("big.txt");
        WriteAll(path, std::string(c.size, 'x'));
        EXPECT_EQ(doc_->OnOpenDocument(path), c.opens) << c.size;
        if (c.opens) {
            EXPECT_TRUE(messages_.empty());
            // Qt counts the closing paragraph separator as a character, so an empty document
            // reports 1. Subtracting it gives the number of bytes read.
            EXPECT_EQ(view_->Edit()->document()->characterCount() - 1, static_cast<int>(c.size));
        } else {
            ASSERT_EQ(messages_.size(), 1u);
            EXPECT_EQ(messages_[0], "The file is too large to open.");
            EXPECT_EQ(view_->Edit()->toPlainText(), "before");
        }
    }
}

TEST_F(NotepadView, AFileReadBeforeItsWindowExistsShowsInTheView)
{
    WriteAll(Path("early.txt"), "first\r\nsecond\r\n");
    // A document of its own, with no view at the time of opening. It has to keep the decoded text
    // until OnInitialUpdate puts it in the edit.
    CNotepadDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(Path("early.txt")));
    auto* view = new CNotepadView(&doc);
    view->OnInitialUpdate();
    EXPECT_EQ(view->Edit()->toPlainText(), "first\nsecond\n");
    // As read: closing it asks nothing; typing changes it.
    EXPECT_FALSE(doc.IsModified());
    view->Edit()->insertPlainText(QStringLiteral("x"));
    EXPECT_TRUE(doc.IsModified());
    // The typed character is taken back, so the saved bytes can be compared with the original. The
    // edit holds plain line feeds, and the CR LF ends come back on saving.
    view->Edit()->undo();
    ASSERT_TRUE(doc.OnSaveDocument(Path("early2.txt")));
    EXPECT_EQ(ReadAll(Path("early2.txt")), "first\r\nsecond\r\n");
    delete view;
}

TEST_F(NotepadView, EveryByteButNulComesBackByteForByte)
{
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        bytes.push_back(static_cast<char>(b));
    // The right side is built from the old value before it is appended. The run of all bytes has a
    // lone LF and a lone CR, and the middle part adds CR LF, so the file mixes all three.
    bytes += "\r\nend\r\n" + bytes;
    WriteAll(Path("all.txt"), bytes);
    ASSERT_TRUE(doc_->OnOpenDocument(Path("all.txt")));
    // The edit shows é for 0xE9 and a no-break space for 0xA0.
    EXPECT_TRUE(view_->Edit()->toPlainText().contains(QChar(0xE9)));
    ASSERT_TRUE(doc_->OnSaveDocument(Path("back.txt")));
    EXPECT_EQ(ReadAll(Path("back.txt")), bytes);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(NotepadView, AFileWithANulByteIsRefusedNamingIt)
{
    view_->SetText(u"kept");
    // The length is given because the constructor that takes only a literal would stop at the NUL
    // and leave "ab".
    WriteAll(Path("nul.bin"), std::string("ab\0cd", 5));
    EXPECT_FALSE(doc_->OnOpenDocument(Path("nul.bin")));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find(Path("nul.bin")), std::string::npos);
    EXPECT_NE(messages_[0].find("NUL"), std::string::npos);
    EXPECT_EQ(view_->Edit()->toPlainText(), "kept");
}

TEST_F(NotepadView, SaveAsProposesTheTitleBeforeTheDash)
{
    doc_->SetTitle("a-b");
    view_->SetText(u"text");
    // answer is still empty, so the prompt returns false. The empty path makes DoSave ask for a
    // name.
    EXPECT_FALSE(doc_->DoSave({}, true));   // cancelled: nothing written
    ASSERT_EQ(services_.proposed.size(), 1u);
    EXPECT_EQ(services_.proposed[0], "a.txt");
    EXPECT_FALSE(plat::FileExists(Path("a.txt")));
    services_.answer = Path("a.txt");
    EXPECT_TRUE(doc_->DoSave({}, true));
    EXPECT_EQ(ReadAll(Path("a.txt")), "text");
    // The document takes the new path once the save has succeeded; the failing save in the next
    // test must leave it empty.
    EXPECT_EQ(doc_->GetPathName(), Path("a.txt"));
}

TEST_F(NotepadView, AFailingSaveAsLeavesAnExistingFileAsItWas)
{
    const std::string target = Path("keep.txt");
    const std::string original = "the user's own file\n";
    WriteAll(target, original);
    // A text too long for the file size limit makes the write fail (also as root).
    view_->SetText(std::u16string(200000, u'x'));
    services_.answer = target;
    struct rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. With the signal ignored,
    // the write fails with an error that the document can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be put
    // back without special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = doc_->DoSave({}, true);
    // The limit applies to the whole process, so it is lifted before any expectation that might
    // write a report.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadAll(target), original);
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(doc_->GetPathName().empty());
    // No temporary file is left beside it.
    EXPECT_EQ(plat::ListFolder(dir_).size(), 1u);
}

TEST_F(NotepadView, WrapToggleKeepsTextSelectionFontAndFirstVisibleLine)
{
    services_.font = appbase::FontInfo{"Courier", 14, true, 400, false};
    view_->ApplyFont(true);
    std::u16string text;
    // Each line is wider than the 400 pixel view, so switching wrap on changes how many rows the
    // text takes and would move the scroll position if nothing corrected it.
    for (int i = 0; i < 200; ++i)
        text += u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u" of a text that is longer than the view is wide\n";
    view_->SetText(text);
    QPlainTextEdit* edit = view_->Edit();
    edit->verticalScrollBar()->setValue(50);
    QTextCursor selection(edit->document());
    // Block 55 is just below the first visible line, 50, so setting the cursor there needs no
    // scrolling. Seven characters are selected, from offset 2 to 9.
    selection.setPosition(edit->document()->findBlockByNumber(55).position() + 2);
    selection.setPosition(edit->document()->findBlockByNumber(55).position() + 9, QTextCursor::KeepAnchor);
    edit->setTextCursor(selection);
    // The first visible line is noted as a block number. That counts paragraphs and so means the
    // same before and after wrapping, unlike the scroll bar's value.
    const int firstVisible = edit->cursorForPosition(QPoint(0, 0)).blockNumber();
    const QString before = edit->toPlainText();
    const QFont font = edit->font();
    ASSERT_FALSE(view_->IsWordWrap());
    ASSERT_FALSE(view_->Action(34195)->isChecked());

    view_->Action(34195)->trigger();
    EXPECT_TRUE(view_->IsWordWrap());
    EXPECT_TRUE(view_->Action(34195)->isChecked());
    EXPECT_EQ(edit->toPlainText(), before);
    EXPECT_EQ(edit->textCursor().selectionStart(), selection.selectionStart());
    EXPECT_EQ(edit->textCursor().selectionEnd(), selection.selectionEnd());
    EXPECT_EQ(edit->font(), font);
    EXPECT_EQ(edit->cursorForPosition(QPoint(0, 0)).blockNumber(), firstVisible);
    // With wrap on, the edit must still hold the largest file that can be opened.
    EXPECT_GE(view_->TextLimit(), 1048575u);
    // The profile value is written at the toggle and read by the next view.
    EXPECT_EQ(services_.GetProfileInt("Notepad", "fWrap", 7), 1u);
    auto doc2 = std::make_unique<CNotepadDoc>();
    auto* second = new CNotepadView(doc2.get());
    // The second view has had no action triggered, so its wrap state can only come from the stored
    // value.
    EXPECT_TRUE(second->IsWordWrap());
    delete second;
}

TEST_F(NotepadView, WithoutAStoredValueTheWrapStateIsNotStored)
{
    EXPECT_FALSE(view_->IsWordWrap());
    delete view_;
    view_ = nullptr;
    // Asked after the view is deleted, so a value written on closing would be noticed too. Getting
    // the default 7 back shows that none was stored.
    EXPECT_EQ(services_.GetProfileInt("Notepad", "fWrap", 7), 7u);
    // A new view is put in place for TearDown, which deletes view_.
    view_ = new CNotepadView(doc_.get());
}

TEST_F(NotepadView, ApplyFontTakesTheFramesNotepadFont)
{
    EXPECT_EQ(view_->Edit()->font().family(), QFont(QStringLiteral("Courier")).family());
    services_.font = appbase::FontInfo{"Arial", 16, false, 700, false};
    // Changing the services' font does nothing by itself; the view fetches it here. The weight of
    // 700 shows as bold.
    view_->ApplyFont(true);
    EXPECT_EQ(view_->Edit()->font().pointSize(), 16);
    EXPECT_TRUE(view_->Edit()->font().bold());
}

TEST_F(NotepadView, FindThroughTheKeys)
{
    view_->SetText(u"alpha beta\nBeta gamma\nbeta");
    QPlainTextEdit* edit = view_->Edit();
    edit->setFocus();
    // The search state is shared by all views and outlives each test, so it is cleared to keep an
    // earlier search text from enabling F3.
    CNotepadView::Search() = CNotepadView::SearchState{};
    // F3 does nothing without a search text.
    view_->UpdateActions();
    EXPECT_FALSE(view_->Action(34037)->isEnabled());
    // The beep counter is shared as well, so the checks compare with its value at this point.
    const int beeps = CNotepadView::BeepCount();
    // Ctrl+F opens the find dialog with the selected text.
    QTextCursor c = edit->textCursor();
    // Offsets 6 to 10 are the first "beta". The line end at 10 puts "Beta" at 11, and the one at
    // 21 puts the last "beta" at 22, the positions expected below.
    c.setPosition(6);
    c.setPosition(10, QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
    view_->Action(34035)->trigger();
    CNotepadFindDialog* dialog = CNotepadView::Search().dialog;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->SearchEdit()->text(), "beta");
    dialog->FindNextButton()->click();
    EXPECT_EQ(edit->textCursor().selectionStart(), 11);   // "Beta", case ignored
    EXPECT_TRUE(view_->Action(34037)->isEnabled());
    view_->Action(34037)->trigger();   // F3
    EXPECT_EQ(edit->textCursor().selectionStart(), 22);
    EXPECT_EQ(CNotepadView::BeepCount(), beeps);
    view_->Action(34037)->trigger();   // nothing further: one beep
    EXPECT_EQ(CNotepadView::BeepCount(), beeps + 1);
    EXPECT_EQ(edit->textCursor().selectionStart(), 22);
    view_->Action(34038)->trigger();   // Shift+F3 goes back up
    EXPECT_EQ(edit->textCursor().selectionStart(), 11);
    // Ctrl+H closes the find dialog and opens replace; Replace All downward.
    view_->Action(34036)->trigger();
    CNotepadFindDialog* replace = CNotepadView::Search().dialog;
    ASSERT_NE(replace, nullptr);
    // Find and replace use the same dialog class, so the mode is what shows that the dialog was
    // exchanged.
    EXPECT_FALSE(replace->IsFindOnly());
    replace->SearchEdit()->setText("beta");
    replace->ReplaceEdit()->setText("X");
    // Replace All works downward from the cursor, which stands at 11. Without this move the "beta"
    // at 6 would be left out.
    edit->moveCursor(QTextCursor::Start);
    replace->ReplaceAllButton()->click();
    EXPECT_EQ(edit->toPlainText(), "alpha X\nX gamma\nX");
    replace->close();
    // Events left over from closing the dialog are run while the view and its document still
    // exist.
    QApplication::processEvents();
}

} // namespace
