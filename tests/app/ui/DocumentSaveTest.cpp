#include "app/ui/AppFixture.h"

#include <cerrno>
#include <cstring>

#include "appbase/ui/QuorbitDocument.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "uikit/DocTemplate.h"
#include "uikit/View.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TestDoc : public CQuorbitDocument {
public:
    void Serialize(plat::Archive& ar) override {
        if (!ar.IsStoring()) return;
        ar << std::string("Test document header");
        ar << std::uint32_t{1} << std::uint32_t{0};
        if (failAfterHeader) throw plat::ArchiveError("disk full");
    }
    bool failAfterHeader = false;
};

class DocumentSaveTest : public qbtest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
        tmpl = std::make_unique<uikit::DocTemplate>(
            res::IDR_SETUP, [] { return std::make_unique<TestDoc>(); },
            [](uikit::Document* d) -> uikit::View* { return new uikit::View(d); });
        doc = static_cast<TestDoc*>(tmpl->OpenDocumentFile("", false));
        ASSERT_NE(doc, nullptr);
        uikit::SetFileDialogResponder([this](const uikit::FileDialogRequest& r) {
            requests.push_back(r);
            uikit::FileDialogResult result;
            result.accepted = !chosen.empty();
            result.path = chosen;
            result.filterIndex = r.filterIndex;
            return result;
        });
    }
    void TearDown() override {
        tmpl.reset();
        AppFixture::TearDown();
    }

    std::unique_ptr<uikit::DocTemplate> tmpl;
    TestDoc* doc = nullptr;
    std::vector<uikit::FileDialogRequest> requests;
    std::string chosen;
};

struct ProposalCase {
    const char* title;
    const char* proposed;
};

TEST_F(DocumentSaveTest, SaveProposesTheCutTitle) {
    const ProposalCase cases[] = {{"AnalyzerSetup1", "AnalyzerSetup1.stp"}, {"My setup - copy 2", "My setup .stp"},
                                  {"Bus:PCI", "Bus.stp"},                   {"dir/name", "dir.stp"},
                                  {"back\\slash", "back.stp"},              {"num#1", "num.stp"},
                                  {"pct%", "pct.stp"},                      {"semi;colon", "semi.stp"}};
    for (const ProposalCase& c : cases) {
        requests.clear();
        doc->SetTitle(c.title);
        EXPECT_FALSE(doc->DoSave("", true));   // cancelled
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].fileName, c.proposed) << c.title;
        EXPECT_EQ(requests[0].title, "Save As");
        EXPECT_FALSE(requests[0].open);
        ASSERT_EQ(requests[0].filters.size(), 2u);
        EXPECT_EQ(requests[0].filters[0].name, "Analyzer Setup Files (*.stp)");
        EXPECT_EQ(requests[0].defaultExtension, "stp");
    }
}

// File > Save As of a new notepad proposes a text file: the name and the
// extension the dialog adds to a name typed without one are ".txt".
TEST_F(DocumentSaveTest, NotepadSaveAsProposesATextFile) {
    uikit::Document* notes = app->GetDocTemplate(res::IDR_NOTEPAD)->OpenDocumentFile("", true);
    ASSERT_NE(notes, nullptr);
    chosen.clear();   // cancelled
    ASSERT_TRUE(ChooseMenu({"File", "Save As..."}));
    ASSERT_EQ(requests.size(), 1u);
    const std::string& name = requests[0].fileName;
    ASSERT_GE(name.size(), 4u);
    EXPECT_EQ(name.substr(name.size() - 4), ".txt") << name;
    EXPECT_EQ(name.substr(0, name.size() - 4), notes->GetTitle().substr(0, notes->GetTitle().find_first_of("-:#%;/\\")));
    EXPECT_EQ(requests[0].defaultExtension, "txt");
    EXPECT_EQ(requests[0].title, "Save As");
    notes->OnCloseDocument();
}

TEST_F(DocumentSaveTest, SaveCopyAsStartsEmpty) {
    doc->SetTitle("Setup");
    EXPECT_FALSE(doc->DoSave("", false));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].fileName, "");
    EXPECT_EQ(requests[0].title, "Save Copy As");
}

TEST_F(DocumentSaveTest, ChosenFileIsSavedAndBecomesThePath) {
    app->SetDocumentsFolder(env.Path("docs"));
    chosen = env.Path("saved.stp");
    ASSERT_TRUE(doc->DoSave("", true));
    EXPECT_TRUE(plat::FileExists(chosen));
    EXPECT_EQ(doc->GetPathName(), chosen);
    EXPECT_EQ(requests[0].folder, env.Path("docs/"));
    // Later dialogs, and File New's location, open in the folder used last.
    EXPECT_EQ(app->GetDocumentsFolder(true), plat::FolderOf(chosen));
    EXPECT_NE(plat::FolderOf(chosen), env.Path("docs/"));
    requests.clear();
    ASSERT_TRUE(doc->DoFileSave());                 // has a path: no dialog
    EXPECT_TRUE(requests.empty());
}

// File > Save, Save As and Close reach every document through its command table.
TEST_F(DocumentSaveTest, FileMenuSavesAndClosesTheDocument) {
    chosen = env.Path("menu.stp");
    ASSERT_TRUE(doc->OnCmdMsg(res::ID_FILE_SAVE));   // no path yet: asks for one
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Save As");
    EXPECT_EQ(doc->GetPathName(), chosen);
    ASSERT_TRUE(plat::RemoveFile(chosen));
    requests.clear();
    ASSERT_TRUE(doc->OnCmdMsg(res::ID_FILE_SAVE));   // has a path: no dialog
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(plat::FileExists(chosen));
    chosen = env.Path("other.stp");
    ASSERT_TRUE(doc->OnCmdMsg(res::ID_FILE_SAVE_AS));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(doc->GetPathName(), chosen);

    // Close of a modified document asks first: Cancel keeps it, No closes it unsaved.
    struct CloseCase {
        int answer;
        bool closed;
    };
    for (const CloseCase c : {CloseCase{uikit::IDCANCEL, false}, CloseCase{uikit::IDNO, true}}) {
        doc->SetModifiedFlag(true);
        boxes.clear();
        answer = c.answer;
        ASSERT_TRUE(doc->OnCmdMsg(res::ID_FILE_CLOSE));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Save changes to other.stp?");
        EXPECT_EQ(tmpl->Documents().empty(), c.closed) << c.answer;
    }
    doc = nullptr;
}

// While it lives, every write of this process beyond limit bytes of a file
// fails with EFBIG (also for root, which file permissions do not stop).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ok_ = ::getrlimit(RLIMIT_FSIZE, &previous_) == 0;
        rlimit lower = previous_;
        lower.rlim_cur = limit;
        ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    bool Ok() const { return ok_; }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
    bool ok_ = false;
};

TEST_F(DocumentSaveTest, FailedSaveLeavesNoPartialFile) {
    const std::string folder = env.Path("target");
    ASSERT_TRUE(plat::MakeFolders(folder));
    {
        // The file cannot be created: its folder is below a plain file.
        ASSERT_TRUE(plat::WriteFileAtomic(env.Path("plain"), std::string_view("x")));
        chosen = env.Path("plain") + "/x.stp";
        boxes.clear();
        EXPECT_FALSE(doc->DoSave("", true));
        EXPECT_EQ(doc->GetPathName(), "");
        EXPECT_FALSE(boxes.empty());   // the failure was reported
    }
    {
        // The disk takes no more bytes: the write of the document fails.
        chosen = folder + "/w.stp";
        boxes.clear();
        bool saved = true;
        {
            FileSizeLimit limit(0);
            ASSERT_TRUE(limit.Ok());
            saved = doc->DoSave("", true);
        }
        EXPECT_FALSE(saved);
        EXPECT_TRUE(plat::ListFolder(folder).empty());
        EXPECT_EQ(doc->GetPathName(), "");
        EXPECT_FALSE(boxes.empty());
    }
    // A save that breaks off half way leaves nothing either.
    doc->failAfterHeader = true;
    chosen = folder + "/y.stp";
    boxes.clear();
    EXPECT_FALSE(doc->DoSave("", true));
    EXPECT_TRUE(plat::ListFolder(folder).empty());
    EXPECT_EQ(doc->GetPathName(), "");
    EXPECT_FALSE(boxes.empty());   // the failure was reported
}

TEST_F(DocumentSaveTest, FailedSaveOverAnExistingFileKeepsIt) {
    const std::string path = env.Path("old.stp");
    ASSERT_TRUE(plat::WriteFileAtomic(path, std::string_view("old content")));
    doc->failAfterHeader = true;
    chosen = path;
    EXPECT_FALSE(doc->DoSave("", true));
    EXPECT_EQ(plat::ReadFileText(path), std::optional<std::string>("old content"));
}

// A disk that is full: a small file system of its own (tmpfs, where the
// test may mount one), else a file size limit of 0 in its place. The box
// names the cause and says the old file is untouched.
TEST_F(DocumentSaveTest, SaveAsOnAFullDiskNamesTheCause) {
    const std::string folder = env.Path("full");
    ASSERT_TRUE(plat::MakeFolders(folder));
    const bool mounted = std::system(("mount -t tmpfs -o size=16k,mode=700 tmpfs '" + folder + "' 2>/dev/null").c_str()) == 0;
    struct Unmount {
        std::string folder;
        bool mounted;
        ~Unmount() {
            if (mounted) (void)std::system(("umount '" + folder + "'").c_str());
        }
    } unmount{folder, mounted};
    const std::string path = folder + "/old.stp";
    ASSERT_TRUE(plat::WriteFileAtomic(path, std::string_view("old content")));
    if (mounted) {
        // Filled to the last page.
        std::FILE* filler = std::fopen((folder + "/filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        std::string page(4096, 'f');
        while (std::fwrite(page.data(), 1, page.size(), filler) == page.size() && std::fflush(filler) == 0) {
        }
        std::fclose(filler);
    } else {
        RecordProperty("full_disk", "no tmpfs: a file size limit of 0 stands in");
    }
    chosen = path;
    boxes.clear();
    bool saved = true;
    {
        std::optional<FileSizeLimit> limit;
        if (!mounted) limit.emplace(0);
        saved = doc->DoSave("", true);
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Failed to save document " + path + ".\nThe file cannot be written: " +
                                 (mounted ? "No space left on device" : "File too large") +
                                 ".\nThe file on disk is unchanged.");
    EXPECT_EQ(plat::ReadFileText(path), std::optional<std::string>("old content"));
    EXPECT_EQ(plat::ListFolder(folder).size(), mounted ? 2u : 1u);   // no temporary file left
}

TEST_F(DocumentSaveTest, DocumentsTakeNoDeviceReplyByDefault) {
    EXPECT_FALSE(doc->OnDeviceMessage(nullptr));
}

TEST_F(DocumentSaveTest, OpenDialogStartsOnAllProgramFilesAndTypedDialogsRememberTheFilter) {
    std::string name;
    chosen.clear();
    EXPECT_FALSE(app->DoPromptFileName(name, res::IDS_OPENFILE, 0, true, 0, 0));
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_GE(requests[0].filters.size(), 2u);
    EXPECT_EQ(requests[0].filters[0].name, "All Quorbit5 files");
    EXPECT_EQ(requests[0].filters[1].name, "All Files (*.*)");
    EXPECT_EQ(requests[0].filters.back().name, "Bus Scan Data Files (*.bsd)");
    EXPECT_EQ(requests[0].filterIndex, 1);
    int endsOn = 3;   // "Text Files"
    uikit::SetFileDialogResponder([&](const uikit::FileDialogRequest& r) {
        requests.push_back(r);
        uikit::FileDialogResult result;
        result.filterIndex = endsOn;
        return result;
    });
    app->DoPromptFileName(name, res::IDS_OPENFILE, 0, true, 0, 0);
    app->DoPromptFileName(name, res::IDS_OPENFILE, 0, true, 0, 0);
    EXPECT_EQ(requests.back().filterIndex, 1);   // the traces stay in sight
    // A dialog of one document type starts where the last one ended.
    endsOn = 2;
    app->DoPromptFileName(name, res::IDS_OPENFILE, 0, true, res::IDR_SETUP, 0);
    app->DoPromptFileName(name, res::IDS_OPENFILE, 0, true, res::IDR_SETUP, 0);
    EXPECT_EQ(requests.back().filterIndex, 2);
}

TEST_F(DocumentSaveTest, OpeningByExtension) {
    // A bus scan file goes to the bus devices pane, also while the window
    // is hidden (a missing one: the system's text).
    Frame()->hide();
    EXPECT_TRUE(app->OpenFile(env.Path("SCAN.BSD")));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, std::strerror(ENOENT));
    EXPECT_TRUE(app->OpenFile(env.Path("w.wsp")));
    EXPECT_EQ(app->GetWorkspaceFileName(), env.Path("w.wsp"));
    EXPECT_FALSE(app->OpenFile(env.Path("unknown.xyz")));
    EXPECT_EQ(boxes.size(), 2u);
}

} // namespace
