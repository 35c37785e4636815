#pragma once

#include <functional>
#include <string>
#include <vector>

#include "toolkit/docview/View.h"

// The state a menu item or toolbar button shows for a command.
struct CCommandState {
    bool enabled = false;
    bool checked = false;  // a check mark
    bool radio = false;    // a radio mark
};

// The document base: its views in registration order, its path and its modified flag.
class CDocument {
public:
    virtual ~CDocument() = default;

    void AddView(IView* view);
    void RemoveView(IView* view);
    const std::vector<IView*>& Views() const { return m_views; }

    // Sends the hint to every view but the sender, in registration order.
    void UpdateAllViews(IView* sender, int hint, long value = 0);

    const std::string& GetPathName() const { return m_pathName; }
    // Sets the path; with addToRecent it is also handed to the recent-file list.
    void SetPathName(std::string path, bool addToRecent = true) {
        m_pathName = std::move(path);
        if (addToRecent && m_onRecentPath) m_onRecentPath(m_pathName);
    }
    // Where the paths of SetPathName go to be remembered; none by default.
    void SetRecentPathSink(std::function<void(const std::string&)> sink) {
        m_onRecentPath = std::move(sink);
    }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }

private:
    std::vector<IView*> m_views;
    std::string m_pathName;
    std::function<void(const std::string&)> m_onRecentPath;
    bool m_modified = false;
};
