// Started with a FIFO where a document file is named (a setup, a workspace,
// a bus scan): the program never waits on it, and says what the file is.

#include "app/ui/AppFixture.h"

#include "support/FifoGuard.h"

#include <QApplication>

#include <string>

namespace fifo_command_line_test {

class FifoOnCommandLine : public qbtest::AppFixture {
protected:
    void TearDown() override
    {
        if (app)
            app->CloseAllDocuments();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppFixture::TearDown();
    }
    bool BoxSays(const std::string& text) const
    {
        for (const uikit::MessageBoxRequest& box : boxes)
            if (box.text.find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(FifoOnCommandLine, EachDocumentKindIsRefusedWithoutWaiting)
{
    struct Case {
        const char* file;
        bool box;   // the open says so in a box (a workspace that cannot be read starts empty)
    };
    for (const Case& c : {Case{"x.stp", true}, Case{"x.bsd", true}, Case{"x.wsp", false}}) {
        SCOPED_TRACE(c.file);
        qbtest::FifoGuard fifo(env.Path(c.file));
        ASSERT_TRUE(fifo.Made());
        boxes.clear();
        fifo.Run([&] {
            Start({fifo.Path()});
            // The scan file is read when the frame handles the open.
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents();
            return 0;
        });
        EXPECT_FALSE(fifo.Blocked()) << "the program waited for a writer";
        if (c.box)
            EXPECT_TRUE(BoxSays(fifo.Path() + " is not a regular file"));
        if (app)
            app->Finish();
        app.reset();
    }
}

} // namespace fifo_command_line_test
