#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/docview/UiServices.h"

// UI services for tests: answers come from a script given ahead of time, and every message box
// is recorded word for word with its type. A question the script does not answer takes its
// default button and is counted as unexpected. Installs itself for its lifetime.
class CScriptedUi final : public IUiServices {
public:
    struct Asked {
        std::string text;
        unsigned type;
    };

    CScriptedUi();
    ~CScriptedUi() override;

    // The next message boxes answer these, in order.
    CScriptedUi& Answer(int answer);
    // Forgets the answers given and not yet asked for, and tells how many they were: a test that
    // leaves some expected a question that never came, and they would answer the next test's.
    std::size_t DropUnusedAnswers() {
        const std::size_t unused = m_answers.size();
        m_answers.clear();
        return unused;
    }
    // Every message box past the scripted answers answers this, and none is unexpected: for
    // code that asks along the way, such as making a log outside the test's subject.
    CScriptedUi& AnswerEveryQuestion(int answer);
    // The next file dialogs answer these (nullopt: the operator cancels).
    CScriptedUi& AnswerFile(std::optional<std::string> path);

    // The next data-source choices (nullopt: the operator cancels).
    CScriptedUi& AnswerDataSource(std::optional<std::string> connect);
    // Dialogs are answered by this; without it every dialog is cancelled (and unexpected).
    std::function<int(CDialogModel&)> onDialog;

    int MessageBox(const std::string& text, unsigned type) override;
    std::optional<std::string> ChooseDataSource() override;
    int ShowDialog(CDialogModel& model) override;
    std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) override;
    std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) override;
    void SetStatusText(const std::string& text) override;
    void PlaySound(const std::string& path) override;
    // Runs the work at once, one post at a time whatever thread posts; while posts are held,
    // queues it for RunPosted instead, as the program's event loop would.
    void PostToGui(std::function<void()> work) override;

    // Runs the work at once and keeps the text it was given.
    void RunWhileWaiting(const std::string& text, const std::function<void()>& work) override;
    std::vector<std::string> waits;

    // Queues posted work from now on (true) or runs it at once again (false).
    void HoldPosts(bool hold);
    // Runs the work queued so far on the calling thread, as the GUI thread would; answers how
    // many ran.
    std::size_t RunPosted();
    // Runs queued work until done() is true or the deadline passes; answers done().
    bool RunPostedUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline);

    std::vector<Asked> asked;
    std::vector<FileDialogRequest> fileRequests;
    std::vector<std::string> statusTexts;
    std::vector<std::string> sounds;
    std::vector<std::string> dialogs;  // names, in the order shown
    int unexpected = 0;

private:
    std::deque<int> m_answers;
    std::optional<int> m_everyAnswer;
    std::deque<std::optional<std::string>> m_files;
    std::deque<std::optional<std::string>> m_dataSources;
    IUiServices* m_previous;
    std::mutex m_postMutex;
    bool m_holdPosts = false;
    std::deque<std::function<void()>> m_posted;
};
