#include "support/ScriptedUi.h"

#include <thread>

CScriptedUi::CScriptedUi() : m_previous(SetUiServices(this)) {}

CScriptedUi::~CScriptedUi() { SetUiServices(m_previous); }

CScriptedUi& CScriptedUi::Answer(int answer) {
    m_answers.push_back(answer);
    return *this;
}

CScriptedUi& CScriptedUi::AnswerFile(std::optional<std::string> path) {
    m_files.push_back(std::move(path));
    return *this;
}

CScriptedUi& CScriptedUi::AnswerEveryQuestion(int answer) {
    m_everyAnswer = answer;
    return *this;
}

int CScriptedUi::MessageBox(const std::string& text, unsigned type) {
    asked.push_back({text, type});
    if (m_answers.empty() && m_everyAnswer) return *m_everyAnswer;
    if (m_answers.empty()) {
        ++unexpected;
        return DefaultAnswer(type);
    }
    int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

std::optional<std::string> CScriptedUi::ChooseOpenFile(const FileDialogRequest& request) {
    fileRequests.push_back(request);
    if (m_files.empty()) {
        ++unexpected;
        return std::nullopt;
    }
    auto path = m_files.front();
    m_files.pop_front();
    return path;
}

std::optional<std::string> CScriptedUi::ChooseSaveFile(const FileDialogRequest& request) {
    return ChooseOpenFile(request);
}

void CScriptedUi::SetStatusText(const std::string& text) { statusTexts.push_back(text); }

void CScriptedUi::PlaySound(const std::string& path) { sounds.push_back(path); }

CScriptedUi& CScriptedUi::AnswerDataSource(std::optional<std::string> connect) {
    m_dataSources.push_back(std::move(connect));
    return *this;
}

std::optional<std::string> CScriptedUi::ChooseDataSource() {
    if (m_dataSources.empty()) {
        ++unexpected;
        return std::nullopt;
    }
    auto connect = m_dataSources.front();
    m_dataSources.pop_front();
    return connect;
}

int CScriptedUi::ShowDialog(CDialogModel& model) {
    dialogs.emplace_back(model.Name());
    if (!onDialog) {
        ++unexpected;
        return IDCANCEL;
    }
    return onDialog(model);
}

void CScriptedUi::PostToGui(std::function<void()> work) {
    std::unique_lock lock(m_postMutex);
    if (m_holdPosts) {
        m_posted.push_back(std::move(work));
        return;
    }
    work();
}

void CScriptedUi::HoldPosts(bool hold) {
    const std::lock_guard lock(m_postMutex);
    m_holdPosts = hold;
}

std::size_t CScriptedUi::RunPosted() {
    std::deque<std::function<void()>> posted;
    {
        const std::lock_guard lock(m_postMutex);
        posted.swap(m_posted);
    }
    for (auto& work : posted) work();
    return posted.size();
}

bool CScriptedUi::RunPostedUntil(const std::function<bool()>& done,
                                 std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        if (RunPosted() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void CScriptedUi::RunWhileWaiting(const std::string& text, const std::function<void()>& work) {
    waits.push_back(text);
    work();
}
