#pragma once

#include <QWidget>

#include "toolkit/docview/View.h"

class CKorvaneDoc;
class QDockWidget;
class QLabel;
class QMainWindow;
class QTableWidget;

// The pane of contest mode beside the panes of the window: what is typed (a duplicate, a new
// multiplier), the number the next QSO sends, and the QSO count, the points, the multipliers and
// the score, per band and in all. It reads the running contest each time the contest says that
// something changed, which is cheap (a handful of labels; the band rows only after a save).
class CContestPane final : public QWidget, public IView {
    Q_OBJECT

public:
    CContestPane(CKorvaneDoc& document, QWidget* parent = nullptr);
    ~CContestPane() override;

    void OnUpdate(IView* sender, int hint, long value) override;
    void Refresh();

    QLabel* CheckLabel() const { return m_check; }

private:
    void Bind();

    CKorvaneDoc& m_doc;
    QLabel* m_title;
    QLabel* m_check;
    QLabel* m_sent;
    QLabel* m_total;
    QTableWidget* m_bands;
    std::size_t m_rowsShownFor = static_cast<std::size_t>(-1);
};

// Puts the pane into a dock on the right of the window, hidden until contest mode begins, and
// registers it as a view of the document; the window owns it.
QDockWidget* AttachContestPane(QMainWindow& window, CKorvaneDoc& document);
