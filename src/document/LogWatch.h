#pragma once

class CKorvaneDoc;

// Another station's QSOs reach the log list without the operator saving or moving. A timer of
// the user interface asks a few times a second; the connection answers from what the database
// itself says (SQLite's data version, the notifications of PostgreSQL), which costs no walk of
// the log. When another station changed the log it is read again with the place kept
// (CKorvaneDoc::RequeryLog): the form keeps its slot, its text and its edit.
//
// Nothing is asked while no log is open or a transaction is open (an import dialog's, one a
// statement began): what the others did shows when it ends. A failure to ask (a connection
// lost) is not told here, a few times a second; the operator's next action meets it.
// Answers whether the log was read again.
bool RefreshIfChangedElsewhere(CKorvaneDoc& doc);
