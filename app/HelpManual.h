#pragma once
// The program's HTML manual in the help folder: its contents (the nested
// lists of links of the contents page "index.html"), its keyword index (the
// keywords of every page), a full-text search over its pages, and the page
// that stands for each help file name and each kind of window.

#include "app/HelpPageScan.h"

#include <string>
#include <vector>

namespace app {

struct HelpContentsEntry {
    std::string title;
    std::string page;   // file name, with "#anchor" when the link has one
    int level = 1;      // 1 for a chapter, 2 for its sections, ...
};

struct HelpIndexEntry {
    std::string keyword;
    std::string page;
    std::string pageTitle;
};

// One help context: a kind of window and the page about it. A window is
// known by its document type (the resource id of its template) or by the
// class name of the window or pane (namespace included).
struct HelpWindowContext {
    int documentType = 0;        // 0: known by className
    const char* className = "";  // "" for a document type
    const char* page;            // file name, "#anchor" allowed
};

struct HelpSearchHit {
    std::string page;
    std::string title;
    int count = 0;   // how often the words occur on the page
};

class CHelpManual {
public:
    static constexpr const char* kContentsPage = "index.html";
    // Larger pages are not read (the manual's are a few kilobytes).
    static constexpr unsigned kMaxPageSize = 1u << 20;

    // Reads the manual of the folder (with or without trailing '/'). False
    // with the reason when the folder or its contents page is missing; pages
    // that cannot be read are left out.
    bool Load(const std::string& folder, std::string* error = nullptr);
    bool IsLoaded() const { return loaded_; }
    const std::string& Folder() const { return folder_; }

    const std::vector<HelpContentsEntry>& Contents() const { return contents_; }
    // Every keyword of every page, sorted without regard to case, then by page title.
    std::vector<HelpIndexEntry> Index() const;
    // Pages holding every word of the query (case-insensitive), most hits
    // first; an empty query finds nothing.
    std::vector<HelpSearchHit> Search(const std::string& query) const;
    // Title of a loaded page, "" when unknown.
    std::string TitleOf(const std::string& page) const;

    // The page that stands for a help file: "HalvarexPCI.chm" (or its full
    // path) gives "HalvarexPCI.html".
    static std::string StartPageOf(const std::string& helpFile);
    // The page about the windows of a document type (resource id of its
    // template); "" when the manual has no page for it.
    static std::string PageForDocumentType(int resourceId);
    // The page about a window or pane of that class; "" when the manual has
    // no page for it.
    static std::string PageForWindowClass(const std::string& className);
    // Every help context of the program.
    static const std::vector<HelpWindowContext>& WindowContexts();

private:
    struct Page {
        std::string file;
        HelpPageScan scan;
        std::string lowerText;
    };
    bool loaded_ = false;
    std::string folder_;
    std::vector<Page> pages_;
    std::vector<HelpContentsEntry> contents_;
};

} // namespace app
