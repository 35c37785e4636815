#pragma once

#include <array>
#include <string>
#include <string_view>

#include "form/Background.h"
#include "toolkit/docview/UiServices.h"

class CKorvaneDoc;

// The data of every dialog the document and start-up show (the font chooser, which the toolkit
// itself asks for, is CFontChoiceModel in UiServices.h). Each model names its window with a
// constant, kName, that the program's registration uses as well (CQtUiServices::RegisterDialog
// with the model type), so that a name the two sides spell differently does not compile.

// The data of the welcome dialog of a new log: the own call sign and the data source.
class CWelcomeModel final : public CDialogModel {
public:
    static constexpr const char kName[] = "Welcome";
    const char* Name() const override { return kName; }

    // The connection string a new log is offered: the built-in SQLite engine on Korvane.db in
    // the program folder.
    static std::string DefaultConnectString(std::string_view programFolder);
    // The data source of a file DSN the operator browsed to.
    static std::string FileDsnConnectString(std::string_view dsnPath);

    // The call sign as the dialog shows it: upper case.
    void SetCallSign(std::string_view text);

    std::string callSign;
    std::string dataSource;
};

// The data of the password question, asked when the driver refuses a connection for want of a
// password or for a wrong one: which data source and user it is for, what the driver said, and
// the password typed.
class CPasswordModel final : public CDialogModel {
public:
    static constexpr const char kName[] = "Password";
    const char* Name() const override { return kName; }

    std::string dataSource;  // the connection string without any password
    std::string user;        // its UID; empty when it names none
    std::string failure;     // the driver's message
    std::string password;
};

// The data of the start-up chooser: four recent logs and the choice, 0 to 3 a recent log,
// 4 "開くﾌｧｲﾙを選択", 5 "新規にﾌｧｲﾙを作成".
class COpenChoiceModel final : public CDialogModel {
public:
    enum Choice { recent1 = 0, chooseFile = 4, createNew = 5 };

    static constexpr const char kName[] = "OpenChoice";
    const char* Name() const override { return kName; }

    std::array<std::string, 4> recentFiles;
    int choice = -1;

    // Recent file 1 when there is one, else a new log.
    int InitialChoice() const { return recentFiles[0].empty() ? createNew : recent1; }
};

// The data of the direct SQL dialog: the statement the operator typed.
class CDirectSqlModel final : public CDialogModel {
public:
    static constexpr const char kName[] = "DirectSql";
    explicit CDirectSqlModel(CKorvaneDoc& doc) : document(doc) {}
    const char* Name() const override { return kName; }

    // Runs the text as the operator typed it on the log's connection, with no result set and no
    // transaction: each statement takes effect as it runs. A database error is shown with the
    // engine's message. The log is read again only when the dialog closes, after a transaction
    // a statement began and left open was ended (CKorvaneDoc::EndStatementTransaction). 0 on
    // success, 1 on failure.
    int Run(std::string_view statement) const;
    // What the last Run did, for the line under the text: the rows it changed, or that it
    // failed; empty before the first run and after a text of blanks.
    const std::string& RunResult() const { return m_runResult; }

    CKorvaneDoc& document;

private:
    mutable std::string m_runResult;
};

// The data of an import dialog (Turbo Hamlog files, Turbo Hamlog text, text QSOs, CODE.TXT,
// ADIF files), run inside the document's import frame. One model for five windows: the kind
// names the window.
class CImportModel final : public CDialogModel {
public:
    enum Kind { hamlog, hamlogText, text, codes, adif, kindCount };
    static constexpr std::array<const char*, kindCount> kNames = {
        "ImportHamlog", "ImportHamlogText", "ImportText", "ImportCodes", "ImportAdif"};
    static constexpr const char* NameOf(Kind kind) { return kNames[kind]; }

    CImportModel(Kind dialogKind, CKorvaneDoc& doc) : kind(dialogKind), document(doc) {}
    const char* Name() const override { return NameOf(kind); }
    Kind kind;
    CKorvaneDoc& document;
    // The ADIF import opens to merge confirmations rather than to add QSOs (the QSL menu's).
    bool mergeConfirmations = false;
};

// The data of the history edit dialog "履歴編集" (the same caption for all four histories):
// one history as plain text, lines ending in CR LF.
class CHistoryEditModel final : public CDialogModel {
public:
    static constexpr const char kName[] = "HistoryEdit";
    const char* Name() const override { return kName; }
    std::string text;  // the entries, each followed by CR LF; on OK the edited text
};

// The data of the background dialog: the type and both colours as the dialog's six boxes hold
// them. The components go in as bytes of the stored colours and may come back as any integer
// the operator typed; the document takes each modulo 256 (ColorOfComponents).
class CBackgroundModel final : public CDialogModel {
public:
    static constexpr const char kName[] = "Background";
    const char* Name() const override { return kName; }
    int type = 0;
    CRgb start;
    CRgb end;
};
