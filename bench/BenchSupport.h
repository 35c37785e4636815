#pragma once

// What the benchmarks of the document and the program share: the clock, an operator who
// accepts everything, and a large log filled in one transaction.

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "LogGenerator.h"
#include "document/KorvaneDoc.h"
#include "toolkit/db/Database.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

inline constexpr const char* kCall = "JA1BENCH";

// One line of a benchmark's table: the figure, what was measured, its goal and whether it holds.
struct Row {
    std::string figure;
    std::string measured;
    std::string goal;
    bool met;
};

// A table cell from a printf format with up to two numbers.
inline std::string Fmt(const char* format, double a, double b = 0) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}
inline constexpr const char* kSaveQuestion = "保存しますか？";

// Answers as an operator who accepts everything: the welcome dialog gets the bench's call
// sign and data source, every question its Yes. Messages go to the error stream.
class CBenchUi final : public IUiServices {
public:
    std::string connect;
    int saveQuestions = 0;

    int MessageBox(const std::string& text, unsigned type) override {
        if (text == kSaveQuestion) ++saveQuestions;
        if ((type & mb::BUTTON_MASK) == mb::OK) std::fprintf(stderr, "message: %s\n", text.c_str());
        return (type & mb::BUTTON_MASK) == mb::OK ? IDOK : IDYES;
    }
    std::optional<std::string> ChooseOpenFile(const FileDialogRequest&) override { return {}; }
    std::optional<std::string> ChooseSaveFile(const FileDialogRequest&) override { return {}; }
    std::optional<std::string> ChooseDataSource() override { return connect; }
    int ShowDialog(CDialogModel& model) override {
        if (auto* welcome = dynamic_cast<CWelcomeModel*>(&model)) {
            welcome->SetCallSign(kCall);
            welcome->dataSource = connect;
            return IDOK;
        }
        return IDCANCEL;
    }
    void SetStatusText(const std::string&) override {}
    void PlaySound(const std::string&) override {}
};

// A fresh folder under the temporary folder that is the program folder while a benchmark runs
// (its Korvane.ini and Korvane.db lie there), with the accepting operator installed; both go
// when the benchmark ends.
class CBenchFolder {
public:
    explicit CBenchFolder(const std::string& prefix)
        : path(std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(getpid()))),
          connect("ODBC;Driver={SQLite3};Database=" + (path / "Korvane.db").string() + ";") {
        std::filesystem::create_directories(path);
        ui.connect = connect;
        SetUiServices(&ui);
        entered = chdir(path.c_str()) == 0;
    }
    ~CBenchFolder() {
        SetUiServices(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    CBenchFolder(const CBenchFolder&) = delete;
    CBenchFolder& operator=(const CBenchFolder&) = delete;

    std::string File(const char* name) const { return (path / name).string(); }

    const std::filesystem::path path;
    const std::string connect;
    CBenchUi ui;
    bool entered = false;
};

// The QSO table of kCall with n generated rows numbered from 1, each handed to seen.
template <typename Seen>
void FillLog(const std::string& connect, long n, CLogGenerator& generator, Seen&& seen) {
    CDatabase db;
    db.OpenEx(connect);
    db.ExecuteSQL(CKorvaneSet::CreateTableStatement(kCall));
    CKorvaneSet log(&db);
    log.OpenLog(kCall);
    CDbTransaction transaction(db);
    for (long i = 1; i <= n; ++i) {
        const CQsoRecord record = generator.Next();
        seen(i, record);
        log.AddRecord(record, static_cast<std::int32_t>(i));
    }
    transaction.Commit();
}

// Writes the settings of a new log on the filled table, with search condition 4 made automatic
// for the measurements; answers the settings file's path, empty when the log could not be made.
inline std::string MakeBenchLogSettings() {
    CKorvaneDoc created;
    if (!created.OnNewDocument()) return {};
    const CSearchCondition& jccg = created.Search(4);
    created.SetSearch(4, jccg.caption, jccg.sql, jccg.capture, 1, jccg.sound);
    const std::string path = created.GetPathName();
    created.OnSaveDocument(path);
    return path;
}

inline void FillLog(const std::string& connect, long n, CLogGenerator& generator) {
    FillLog(connect, n, generator, [](long, const CQsoRecord&) {});
}

}  // namespace bench
