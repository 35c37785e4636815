#include "toolkit/docview/Document.h"

#include <algorithm>

void CDocument::AddView(IView* view) {
    if (std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
}

void CDocument::RemoveView(IView* view) {
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void CDocument::UpdateAllViews(IView* sender, int hint, long value) {
    // A view may register or leave while it handles a hint; walk a copy.
    const std::vector<IView*> views = m_views;
    for (IView* view : views)
        if (view != sender) view->OnUpdate(sender, hint, value);
}
