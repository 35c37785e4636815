#pragma once

// Command numbers, kept as the menus, accelerators and settings know them. Every number here
// has its entry in the command table (CommandTable.h), which says who carries it out and how
// its menu item reads.

// The shell: the file, edit, view and help menus.
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
inline constexpr int ID_FILE_EXPORT_ADIF = 32885;  // the log's QSOs to an ADIF file
inline constexpr int ID_FILE_PRINT_SETUP = 57606;
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr int ID_FILE_MRU_FIRST = 57616;  // the recent logs: 57616 to 57631
inline constexpr int ID_FILE_MRU_LAST = 57631;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_WINDOW_SPLIT = 57653;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;
inline constexpr int ID_STARTUP_CHOICE = 32803;
inline constexpr int ID_FONT_LOGLIST = 32807;
inline constexpr int ID_FONT_QSOLIST = 32808;

// Record navigation.
inline constexpr int ID_RECORD_FIRST = 59648;
inline constexpr int ID_RECORD_LAST = 59649;
inline constexpr int ID_RECORD_NEXT = 59650;
inline constexpr int ID_RECORD_PREV = 59651;
inline constexpr int ID_RECORD_PREV_PAGE = 1031;  // ten rows back, from the log list
inline constexpr int ID_RECORD_NEXT_PAGE = 1032;  // ten rows on

// QSOs and the entry form.
inline constexpr int ID_QSO_SAVE = 32773;
inline constexpr int ID_QSO_DELETE = 32774;
inline constexpr int ID_QSO_MODIFY = 32775;
inline constexpr int ID_QSO_MAKE_DEFAULT = 32776;
inline constexpr int ID_FOCUS_FIRST = 32777;  // Alt+letter: focus on a field, 32777 to 32790
inline constexpr int ID_FOCUS_LAST = 32790;

inline constexpr int ID_NEW_A = 32792;  // work slots 1 to 5: 32792 to 32796
inline constexpr int ID_NEW_F = 32796;
inline constexpr int ID_WORK_SLOT_FIRST = 1078;  // QSO1 and QSO2 menus: work slots 1 to 40
inline constexpr int ID_WORK_SLOT_LAST = 1117;

// Options, histories and the background.
inline constexpr int ID_OPTION_IME = 32806;
inline constexpr int ID_OPTION_NO_BEFORE_CHECK = 32883;
inline constexpr int ID_HISTORY_FIX_CALL = 32875;  // to 32878: Call, Freq, Mode, Rem
inline constexpr int ID_HISTORY_FIX_FREQ = 32876;
inline constexpr int ID_HISTORY_FIX_MODE = 32877;
inline constexpr int ID_HISTORY_FIX_REM = 32878;
inline constexpr int ID_HISTORY_EDIT_CALL = 32879;  // to 32882
inline constexpr int ID_HISTORY_EDIT_FREQ = 32880;
inline constexpr int ID_HISTORY_EDIT_MODE = 32881;
inline constexpr int ID_HISTORY_EDIT_REM = 32882;
inline constexpr int ID_BACKGROUND = 32890;
inline constexpr int ID_RIG_SETTINGS = 32895;  // the radio through Hamlib

// The live logging from WSJT-X and its kin.
inline constexpr int ID_WSJTX_SETTINGS = 32910;
inline constexpr int ID_WSJTX_PENDING = 32911;

// Imports and direct SQL.
inline constexpr int ID_IMPORT_HAMLOG = 32871;
inline constexpr int ID_IMPORT_HAMLOG_TEXT = 32870;
inline constexpr int ID_IMPORT_TEXT = 32804;
inline constexpr int ID_IMPORT_CODES = 32869;
inline constexpr int ID_IMPORT_ADIF = 32872;
inline constexpr int ID_DIRECT_SQL = 32873;

// Contest mode.
inline constexpr int ID_CONTEST_START = 32900;  // the contest, its period and own number
inline constexpr int ID_CONTEST_STOP = 32901;
inline constexpr int ID_CONTEST_ENTRANT = 32902;   // the details of the summary sheet
inline constexpr int ID_CONTEST_ELOG = 32903;      // the JARL E-LOG 2.0 file
inline constexpr int ID_CONTEST_CABRILLO = 32904;  // the Cabrillo 3.0 file

// QSL cards: confirmations merged into the log, cards and labels for the bureau.
inline constexpr int ID_QSL_MERGE = 32920;
inline constexpr int ID_QSL_PRINT = 32921;

// The award tables.
inline constexpr int ID_AWARD_TABLES = 32930;
