#include "toolkit/docview/CommandTable.h"

#include <algorithm>

namespace {

using H = CommandHandler;
constexpr bool kCheck = true;
constexpr bool kPlain = false;

// In the order of the menus, then the commands the toolbar or the keys alone offer.
// clang-format off
constexpr CCommandInfo kCommands[] = {
    // first, last, handler, checkable, text, prompt, shortcut
    // ﾌｧｲﾙ(&F)
    {ID_FILE_NEW, ID_FILE_NEW, H::application, kPlain,
     "新規作成(&N)\tCtrl+N", "新規にﾌｧｲﾙを作成\n新規ﾌｧｲﾙ", "Ctrl+N"},
    {ID_FILE_OPEN, ID_FILE_OPEN, H::application, kPlain,
     "開く(&O)...\tCtrl+O", "既存のﾌｧｲﾙを開く\n開く", "Ctrl+O"},
    {ID_FILE_SAVE, ID_FILE_SAVE, H::application, kPlain,
     "上書き保存(&S)\tCtrl+S", "作業中のﾌｧｲﾙを上書きして保存\n保存", "Ctrl+S"},
    {ID_FILE_SAVE_AS, ID_FILE_SAVE_AS, H::application, kPlain,
     "名前を付けて保存(&A)...", "作業中のﾌｧｲﾙを新しい名前で保存\n名前をつけて保存", ""},
    {ID_FILE_EXPORT_ADIF, ID_FILE_EXPORT_ADIF, H::document, kPlain,
     "ADIF ﾌｧｲﾙへのｴｸｽﾎﾟｰﾄ(&E)...", "ﾛｸﾞの QSO を ADIF ﾌｧｲﾙに書き出します｡", ""},
    // The log list's rows: all, the shown search or the selected ones.
    {ID_FILE_PRINT, ID_FILE_PRINT, H::document, kPlain,
     "印刷(&P)...\tCtrl+P", "作業中のﾌｧｲﾙを印刷\n印刷", "Ctrl+P"},
    {ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_PREVIEW, H::document, kPlain,
     "印刷ﾌﾟﾚﾋﾞｭｰ(&V)", "印刷ｲﾒｰｼﾞを表示\n印刷ﾌﾟﾚﾋﾞｭｰ", ""},
    {ID_FILE_PRINT_SETUP, ID_FILE_PRINT_SETUP, H::application, kPlain,
     "ﾌﾟﾘﾝﾀの設定(&R)...", "ﾌﾟﾘﾝﾀ/印刷ｵﾌﾟｼｮﾝの変更\n印刷設定", ""},
    {ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, H::application, kPlain,
     "", "指定のﾌｧｲﾙを開く", ""},
    {ID_APP_EXIT, ID_APP_EXIT, H::application, kPlain,
     "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)", "ｱﾌﾟﾘｹｰｼｮﾝを終了し､ﾌｧｲﾙの保存を指示\n終了", ""},

    // 編集(&E): no handler, the edit boxes of the form keep their own editing keys.
    {ID_EDIT_UNDO, ID_EDIT_UNDO, H::none, kPlain,
     "元に戻す(&U)\tCtrl+Z", "直前に行った動作を元に戻す\n元に戻す", ""},
    {ID_EDIT_CUT, ID_EDIT_CUT, H::none, kPlain,
     "切り取り(&T)\tCtrl+X", "選択範囲を切り取ってｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\n切り取り", ""},
    {ID_EDIT_COPY, ID_EDIT_COPY, H::none, kPlain,
     "ｺﾋﾟｰ(&C)\tCtrl+C", "選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\nｺﾋﾟｰ", ""},
    {ID_EDIT_PASTE, ID_EDIT_PASTE, H::none, kPlain,
     "貼り付け(&P)\tCtrl+V", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を貼り付け\n貼り付け", ""},

    // 表示(&V)
    {ID_VIEW_TOOLBAR, ID_VIEW_TOOLBAR, H::frame, kCheck,
     "ﾂｰﾙ ﾊﾞｰ(&T)", "ﾂｰﾙ ﾊﾞｰの 表示/非表示\nﾂｰﾙ ﾊﾞｰの表示切り替え", ""},
    {ID_VIEW_STATUS_BAR, ID_VIEW_STATUS_BAR, H::frame, kCheck,
     "ｽﾃｰﾀｽ ﾊﾞｰ(&S)", "ｽﾃｰﾀｽ ﾊﾞｰの 表示/非表示\nｽﾃｰﾀｽ ﾊﾞｰの表示切り替え", ""},
    {ID_WINDOW_SPLIT, ID_WINDOW_SPLIT, H::frame, kPlain,
     "分割(&P)", "作業中のｳｨﾝﾄﾞｳを分割\n分割", ""},

    // ﾚｺｰﾄﾞ(&R)
    {ID_RECORD_FIRST, ID_RECORD_FIRST, H::document, kPlain,
     "1つ目のﾚｺｰﾄﾞ(&F)", "最初のﾚｺｰﾄﾞに移動\n最初のﾚｺｰﾄﾞ", ""},
    {ID_RECORD_PREV, ID_RECORD_PREV, H::document, kPlain,
     "前のﾚｺｰﾄﾞ(&P)", "前のﾚｺｰﾄﾞに移動\n前のﾚｺｰﾄﾞ", ""},
    {ID_RECORD_NEXT, ID_RECORD_NEXT, H::document, kPlain,
     "次のﾚｺｰﾄﾞ(&N)", "次のﾚｺｰﾄﾞに移動\n次のﾚｺｰﾄﾞ", ""},
    {ID_RECORD_LAST, ID_RECORD_LAST, H::document, kPlain,
     "最後のﾚｺｰﾄﾞ(&L)", "最後のﾚｺｰﾄﾞに移動\n最後のﾚｺｰﾄﾞ", ""},

    // ﾒﾝﾃﾅﾝｽ(&M)
    {ID_QSO_DELETE, ID_QSO_DELETE, H::loglist, kPlain,
     "QSOﾃﾞｰﾀの削除(&D)", "現在のQSOﾃﾞｰﾀを削除します｡\nQSO削除", ""},
    {ID_QSO_MODIFY, ID_QSO_MODIFY, H::formAnywhere, kPlain,
     "QSOﾃﾞｰﾀの修正(&M)", "現在のQSOﾃﾞｰﾀを修正します\nQSOﾃﾞｰﾀ修正", ""},
    {ID_IMPORT_CODES, ID_IMPORT_CODES, H::document, kPlain,
     "JCC, JCG ﾃﾞｰﾀの読み込み(&J)", "JCC, JCG ﾃﾞｰﾀを読み込みます｡", ""},
    {ID_IMPORT_TEXT, ID_IMPORT_TEXT, H::document, kPlain,
     "ﾃｷｽﾄﾃﾞｰﾀの読み込み(&T)", "ﾃｷｽﾄﾃﾞｰﾀを読み込みﾃｰﾌﾞﾙを作成します", ""},
    {ID_IMPORT_HAMLOG, ID_IMPORT_HAMLOG, H::document, kPlain,
     "Turbo Hamlog の QSOﾃﾞｰﾀの読み込み(&H)", "", ""},
    {ID_IMPORT_HAMLOG_TEXT, ID_IMPORT_HAMLOG_TEXT, H::document, kPlain,
     "Turbo Hamlog 用ﾃｷｽﾄﾃﾞｰﾀの読み込み(&U)", "Turbo Hamlog 用のﾃｷｽﾄﾃﾞｰﾀを読み込みます｡", ""},
    {ID_IMPORT_ADIF, ID_IMPORT_ADIF, H::document, kPlain,
     "ADIF ﾌｧｲﾙのｲﾝﾎﾟｰﾄ(&A)", "他のﾌﾟﾛｸﾞﾗﾑの ADIF ﾌｧｲﾙから QSOﾃﾞｰﾀを読み込みます｡", ""},
    {ID_DIRECT_SQL, ID_DIRECT_SQL, H::document, kPlain,
     "SQL文の実行(&S)", "ﾀﾞｲｱﾛｸﾞにSQL文を入力して直接実行します｡", ""},

    // QSL(&Q)
    {ID_QSL_MERGE, ID_QSL_MERGE, H::document, kPlain,
     "LoTW, eQSL などの QSL 受領の取り込み(&M)...",
     "LoTW, eQSL, Club Log の確認の ADIF ﾌｧｲﾙから QSO に QSL 受領を記録します｡", ""},
    {ID_QSL_PRINT, ID_QSL_PRINT, H::document, kPlain,
     "QSLｶｰﾄﾞ･ﾗﾍﾞﾙの印刷(&P)...",
     "JARL ﾋﾞｭｰﾛｰ経由で送る QSL ｶｰﾄﾞかﾗﾍﾞﾙを印刷します｡", ""},

    // 環境設定(&E)
    {ID_QSO_MAKE_DEFAULT, ID_QSO_MAKE_DEFAULT, H::form, kPlain,
     "現在のQSOﾃﾞｰﾀをﾃﾞﾌｫﾙﾄにする", "このﾃﾞｰﾀをQSOﾃﾞｰﾀのﾃﾞﾌｫﾙﾄにします\nQSOﾃﾞﾌｫﾙﾄ", ""},
    {ID_STARTUP_CHOICE, ID_STARTUP_CHOICE, H::application, kCheck,
     "起動時に開くﾌｧｲﾙを選択する", "ﾁｪｯｸすると起動に開くﾌｧｲﾙを選択するﾀﾞｲｱﾛｸﾞを表示します｡", ""},
    {ID_OPTION_IME, ID_OPTION_IME, H::document, kCheck,
     "日本語入力を制御する(&I)", "QSOﾃﾞｰﾀ入力項目移動時にIMEのON/OFFを制御する", ""},
    {ID_OPTION_NO_BEFORE_CHECK, ID_OPTION_NO_BEFORE_CHECK, H::document, kCheck,
     "保存前に確認をしない", "", ""},
    {ID_HISTORY_FIX_CALL, ID_HISTORY_FIX_CALL, H::document, kCheck, "Call 用 ﾋｽﾄﾘを固定する", "", ""},
    {ID_HISTORY_FIX_FREQ, ID_HISTORY_FIX_FREQ, H::document, kCheck, "Freq 用 ﾋｽﾄﾘを固定する", "", ""},
    {ID_HISTORY_FIX_MODE, ID_HISTORY_FIX_MODE, H::document, kCheck, "Mode 用 ﾋｽﾄﾘを固定する", "", ""},
    {ID_HISTORY_FIX_REM, ID_HISTORY_FIX_REM, H::document, kCheck, "Rem 用 ﾋｽﾄﾘを固定する", "", ""},
    {ID_HISTORY_EDIT_CALL, ID_HISTORY_EDIT_CALL, H::document, kPlain, "Call 用 ﾋｽﾄﾘの編集", "", ""},
    {ID_HISTORY_EDIT_FREQ, ID_HISTORY_EDIT_FREQ, H::document, kPlain, "Freq 用 ﾋｽﾄﾘの編集", "", ""},
    {ID_HISTORY_EDIT_MODE, ID_HISTORY_EDIT_MODE, H::document, kPlain, "Mode 用 ﾋｽﾄﾘの編集", "", ""},
    {ID_HISTORY_EDIT_REM, ID_HISTORY_EDIT_REM, H::document, kPlain, "Rem 用 ﾋｽﾄﾘの編集", "", ""},
    {ID_FONT_LOGLIST, ID_FONT_LOGLIST, H::frame, kPlain,
     "ﾛｸﾞ一覧表示ﾌｫﾝﾄ変更", "ﾛｸﾞ一覧表示用ﾌｫﾝﾄの変更", ""},
    {ID_FONT_QSOLIST, ID_FONT_QSOLIST, H::frame, kPlain,
     "検索結果一覧表示ﾌｫﾝﾄ変更", "検索結果一覧表示ﾌｫﾝﾄ変更", ""},
    {ID_BACKGROUND, ID_BACKGROUND, H::document, kPlain,
     "背景色の変更", "背景色変更ﾀﾞｲｱﾛｸﾞを開きます", ""},
    {ID_WSJTX_SETTINGS, ID_WSJTX_SETTINGS, H::document, kPlain,
     "WSJT-X 連携の設定(&W)...", "WSJT-X, JTDX から記録した QSO を受信する設定をします｡", ""},
    {ID_WSJTX_PENDING, ID_WSJTX_PENDING, H::document, kPlain,
     "WSJT-X の未保存 QSO(&Q)...", "保存できなかった WSJT-X の QSO を表示し､保存し直します｡", ""},

    // ｺﾝﾃｽﾄ(&T)
    {ID_CONTEST_START, ID_CONTEST_START, H::document, kCheck,
     "ｺﾝﾃｽﾄの開始(&S)...", "ｺﾝﾃｽﾄとその期間を選んでｺﾝﾃｽﾄ ﾓｰﾄﾞにします｡", ""},
    {ID_CONTEST_STOP, ID_CONTEST_STOP, H::document, kPlain,
     "ｺﾝﾃｽﾄの終了(&E)", "ｺﾝﾃｽﾄ ﾓｰﾄﾞを終わります｡", ""},
    {ID_CONTEST_ENTRANT, ID_CONTEST_ENTRANT, H::document, kPlain,
     "参加者情報(&I)...", "ｻﾏﾘｰｼｰﾄと Cabrillo に書く参加者の情報を入力します｡", ""},
    {ID_CONTEST_ELOG, ID_CONTEST_ELOG, H::document, kPlain,
     "E-LOG ﾌｧｲﾙの作成(&L)...", "JARL E-LOG 2.0 のｻﾏﾘｰｼｰﾄとﾛｸﾞｼｰﾄを書き出します｡", ""},
    {ID_CONTEST_CABRILLO, ID_CONTEST_CABRILLO, H::document, kPlain,
     "Cabrillo ﾌｧｲﾙの作成(&C)...", "Cabrillo 3.0 のﾌｧｲﾙを書き出します｡", ""},
    {ID_RIG_SETTINGS, ID_RIG_SETTINGS, H::document, kPlain,
     "無線機の設定(&R)...", "Hamlib で無線機の周波数とﾓｰﾄﾞを読む設定をします｡", ""},

    // 賞(&W)
    {ID_AWARD_TABLES, ID_AWARD_TABLES, H::document, kPlain,
     "ｱﾜｰﾄﾞ集計表(&T)...", "JCC, JCG, WAJA, ｴﾘｱの交信と確認をﾊﾞﾝﾄﾞ別､ﾓｰﾄﾞ別に集計します｡\nｱﾜｰﾄﾞ集計", ""},

    // QSO1(&1), QSO2(&2): work slots 1 to 40, the items named by their call signs.
    {ID_WORK_SLOT_FIRST, ID_WORK_SLOT_LAST, H::document, kCheck, "", "", ""},

    // ﾍﾙﾌﾟ(&H)
    {ID_APP_ABOUT, ID_APP_ABOUT, H::application, kPlain,
     "Korvane のﾊﾞｰｼﾞｮﾝ情報(&A)...", "ﾌﾟﾛｸﾞﾗﾑの情報､ﾊﾞｰｼﾞｮﾝそして著作権を表示\nﾊﾞｰｼﾞｮﾝ情報", ""},

    // The toolbar alone: the five quick work slots show their names, and saving a QSO has no
    // menu item (the form's keys save too).
    {ID_NEW_A, ID_NEW_A, H::document, kCheck, "新規A", "新規A\n新規A", ""},
    {ID_NEW_A + 1, ID_NEW_A + 1, H::document, kCheck, "新規B", "新規B\n新規B", ""},
    {ID_NEW_A + 2, ID_NEW_A + 2, H::document, kCheck, "新規C", "新規C\n新規C", ""},
    {ID_NEW_A + 3, ID_NEW_A + 3, H::document, kCheck, "新規E", "新規E\n新規E", ""},
    {ID_NEW_F, ID_NEW_F, H::document, kCheck, "新規F", "新規F\n新規F", ""},
    {ID_QSO_SAVE, ID_QSO_SAVE, H::form, kPlain,
     "QSO保存", "現在表示されているQSOﾃﾞｰﾀを保存します｡\nQSO保存", ""},

    // The keys alone: ten rows back and on from the log list, Alt+letter to a field.
    {ID_RECORD_PREV_PAGE, ID_RECORD_PREV_PAGE, H::document, kPlain, "", "", ""},
    {ID_RECORD_NEXT_PAGE, ID_RECORD_NEXT_PAGE, H::document, kPlain, "", "", ""},
    {ID_FOCUS_FIRST, ID_FOCUS_LAST, H::formAnywhere, kPlain, "", "", ""},
};

using K = MenuEntryKind;
constexpr CMenuEntry kMenuBar[] = {
    {K::menu, 0, 0, "ﾌｧｲﾙ(&F)"},
    {K::command, ID_FILE_NEW},
    {K::command, ID_FILE_OPEN},
    {K::command, ID_FILE_SAVE},
    {K::command, ID_FILE_SAVE_AS},
    {K::separator},
    {K::command, ID_FILE_EXPORT_ADIF},
    {K::separator},
    {K::command, ID_FILE_PRINT},
    {K::command, ID_FILE_PRINT_PREVIEW},
    {K::command, ID_FILE_PRINT_SETUP},
    {K::separator},
    {K::recentFiles, ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, "最近使ったﾌｧｲﾙ"},
    {K::separator},
    {K::command, ID_APP_EXIT},

    {K::menu, 0, 0, "編集(&E)"},
    {K::command, ID_EDIT_UNDO},
    {K::separator},
    {K::command, ID_EDIT_CUT},
    {K::command, ID_EDIT_COPY},
    {K::command, ID_EDIT_PASTE},

    {K::menu, 0, 0, "表示(&V)"},
    {K::command, ID_VIEW_TOOLBAR},
    {K::command, ID_VIEW_STATUS_BAR},
    {K::command, ID_WINDOW_SPLIT},

    {K::menu, 0, 0, "ﾚｺｰﾄﾞ(&R)"},
    {K::command, ID_RECORD_FIRST},
    {K::command, ID_RECORD_PREV},
    {K::command, ID_RECORD_NEXT},
    {K::command, ID_RECORD_LAST},

    {K::menu, 0, 0, "ﾒﾝﾃﾅﾝｽ(&M)"},
    {K::command, ID_QSO_DELETE},
    {K::command, ID_QSO_MODIFY},
    {K::separator},
    {K::command, ID_IMPORT_CODES},
    {K::command, ID_IMPORT_TEXT},
    {K::command, ID_IMPORT_HAMLOG},
    {K::command, ID_IMPORT_HAMLOG_TEXT},
    {K::command, ID_IMPORT_ADIF},
    {K::separator},
    {K::command, ID_DIRECT_SQL},

    // Beside the imports: the cards follow the log's upkeep.
    {K::menu, 0, 0, "QSL(&Q)"},
    {K::command, ID_QSL_MERGE},
    {K::separator},
    {K::command, ID_QSL_PRINT},

    {K::menu, 0, 0, "環境設定(&E)"},
    {K::command, ID_QSO_MAKE_DEFAULT},
    {K::separator},
    {K::command, ID_STARTUP_CHOICE},
    {K::command, ID_OPTION_IME},
    {K::command, ID_OPTION_NO_BEFORE_CHECK},
    {K::separator},
    {K::subMenu, 0, 0, "ﾋｽﾄﾘを固定"},
    {K::command, ID_HISTORY_FIX_CALL},
    {K::command, ID_HISTORY_FIX_FREQ},
    {K::command, ID_HISTORY_FIX_MODE},
    {K::command, ID_HISTORY_FIX_REM},
    {K::endSubMenu},
    {K::subMenu, 0, 0, "ﾋｽﾄﾘの編集"},
    {K::command, ID_HISTORY_EDIT_CALL},
    {K::command, ID_HISTORY_EDIT_FREQ},
    {K::command, ID_HISTORY_EDIT_MODE},
    {K::command, ID_HISTORY_EDIT_REM},
    {K::endSubMenu},
    {K::separator},
    {K::subMenu, 0, 0, "ﾌｫﾝﾄの変更"},
    {K::command, ID_FONT_LOGLIST},
    {K::command, ID_FONT_QSOLIST},
    {K::endSubMenu},
    {K::command, ID_BACKGROUND},
    {K::separator},
    {K::command, ID_RIG_SETTINGS},
    {K::command, ID_WSJTX_SETTINGS},
    {K::command, ID_WSJTX_PENDING},

    {K::menu, 0, 0, "QSO1(&1)"},
    {K::workSlots, ID_WORK_SLOT_FIRST, ID_WORK_SLOT_FIRST + 19},
    {K::menu, 0, 0, "QSO2(&2)"},
    {K::workSlots, ID_WORK_SLOT_FIRST + 20, ID_WORK_SLOT_LAST},

    {K::menu, 0, 0, "ｺﾝﾃｽﾄ(&T)"},
    {K::command, ID_CONTEST_START},
    {K::command, ID_CONTEST_STOP},
    {K::separator},
    {K::command, ID_CONTEST_ENTRANT},
    {K::command, ID_CONTEST_ELOG},
    {K::command, ID_CONTEST_CABRILLO},
    {K::menu, 0, 0, "賞(&W)"},
    {K::command, ID_AWARD_TABLES},

    {K::menu, 0, 0, "ﾍﾙﾌﾟ(&H)"},
    {K::command, ID_APP_ABOUT},
};

constexpr int kToolBar[] = {
    ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE,
    kToolBarSeparator,
    ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE,
    kToolBarSeparator,
    ID_RECORD_FIRST, ID_RECORD_PREV, ID_RECORD_NEXT, ID_RECORD_LAST,
    kToolBarSeparator,
    ID_NEW_A, ID_NEW_A + 1, ID_NEW_A + 2, ID_NEW_A + 3, ID_NEW_F,
    kToolBarSeparator,
    ID_QSO_SAVE,
    kToolBarSeparator,
    ID_QSO_DELETE, ID_QSO_MODIFY,
    kToolBarSeparator,
    ID_APP_ABOUT,
};
// clang-format on

}  // namespace

std::string_view CCommandInfo::StatusText() const {
    const std::string_view all(prompt);
    return all.substr(0, all.find('\n'));
}

std::string_view CCommandInfo::ToolTip() const {
    const std::string_view all(prompt);
    const std::size_t cut = all.find('\n');
    return cut == std::string_view::npos ? std::string_view() : all.substr(cut + 1);
}

std::span<const CCommandInfo> CommandTable() { return kCommands; }

const CCommandInfo* FindCommand(int command) {
    const auto found =
        std::find_if(std::begin(kCommands), std::end(kCommands),
                     [command](const CCommandInfo& c) { return c.Contains(command); });
    return found == std::end(kCommands) ? nullptr : &*found;
}

CommandHandler HandlerOf(int command) {
    const CCommandInfo* info = FindCommand(command);
    return info ? info->handler : CommandHandler::none;
}

bool IsCheckable(int command) {
    const CCommandInfo* info = FindCommand(command);
    return info != nullptr && info->checkable;
}

std::span<const CMenuEntry> MenuBarLayout() { return kMenuBar; }

std::span<const int> ToolBarLayout() { return kToolBar; }
