#pragma once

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
    void SetPathName(std::string path) { m_pathName = std::move(path); }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }

private:
    std::vector<IView*> m_views;
    std::string m_pathName;
    bool m_modified = false;
};
