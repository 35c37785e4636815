#pragma once

#include <string>
#include <vector>

#include "toolkit/docview/Document.h"
#include "ui/views/QsoListView.h"

class CKorvaneDoc;

// The log list: every QSO of the open log, newest first when the log opens, its selection on
// the document's current record. A click makes a row current; the cursor keys step the
// document's current record instead of the list's selection; the delete command deletes the
// selected rows.
class CLoglistView final : public CQsoListViewBase {
    Q_OBJECT

public:
    explicit CLoglistView(CKorvaneDoc& document, QWidget* parent = nullptr);
    ~CLoglistView() override;

    // The order every log is shown in when it opens.
    static std::string NewestFirst();

    // Runs each time a log is opened or created, after the document has opened it.
    void OnInitialUpdate() override;
    void OnUpdate(IView* sender, int hint, long value) override;

    // The commands this pane handles (the delete command): what a menu item shows, and carrying
    // one out (false when not handled here).
    CCommandState GetCommandState(int command) const;
    bool OnCommand(int command);

    // The 1-based record numbers of the selected rows, ascending.
    std::vector<long> SelectedPositions() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A cursor key's command, carried out later if the document then has it enabled.
    void PostCommand(int command);
    void RunPostedCommand(int command);
    void OnQsoDelete();

    CKorvaneDoc& m_document;
};
