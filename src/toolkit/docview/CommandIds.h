#pragma once

// Command numbers, kept as the menus, accelerators and settings know them.
inline constexpr int ID_RECORD_FIRST = 59648;
inline constexpr int ID_RECORD_LAST = 59649;
inline constexpr int ID_RECORD_NEXT = 59650;
inline constexpr int ID_RECORD_PREV = 59651;
inline constexpr int ID_RECORD_PREV_PAGE = 1031;  // ten rows back, from the log list
inline constexpr int ID_RECORD_NEXT_PAGE = 1032;  // ten rows on

inline constexpr int ID_QSO_SAVE = 32773;
inline constexpr int ID_QSO_DELETE = 32774;
inline constexpr int ID_QSO_MODIFY = 32775;
inline constexpr int ID_QSO_MAKE_DEFAULT = 32776;

inline constexpr int ID_NEW_A = 32792;  // work slots 1 to 5: 32792 to 32796
inline constexpr int ID_NEW_F = 32796;
inline constexpr int ID_WORK_SLOT_FIRST = 1078;  // QSO1 and QSO2 menus: work slots 1 to 40
inline constexpr int ID_WORK_SLOT_LAST = 1117;

inline constexpr int ID_OPTION_IME = 32806;
inline constexpr int ID_OPTION_NO_BEFORE_CHECK = 32883;
inline constexpr int ID_HISTORY_FIX_CALL = 32875;  // to 32878: Call, Freq, Mode, Rem
inline constexpr int ID_HISTORY_FIX_REM = 32878;
inline constexpr int ID_HISTORY_EDIT_CALL = 32879;  // to 32882
inline constexpr int ID_HISTORY_EDIT_REM = 32882;
inline constexpr int ID_BACKGROUND = 32890;

inline constexpr int ID_IMPORT_HAMLOG = 32871;
inline constexpr int ID_IMPORT_HAMLOG_TEXT = 32870;
inline constexpr int ID_IMPORT_TEXT = 32804;
inline constexpr int ID_IMPORT_CODES = 32869;
inline constexpr int ID_DIRECT_SQL = 32873;
