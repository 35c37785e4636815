#include "rig/HamlibRig.h"

#include <fcntl.h>
#include <hamlib/rig.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <sstream>

#include "util/OrvLibrary.h"
#include "util/OrvString.h"
#include "util/OrvText.h"

namespace {

// Hamlib is opened when a radio or the list of models is first asked for, not with the
// program: its library and those it brings along take a good part of a start to load, and most
// starts never use a radio.
struct CHamlibApi {
    decltype(&::rig_set_debug) rig_set_debug = nullptr;
    decltype(&::rig_load_all_backends) rig_load_all_backends = nullptr;
    decltype(&::rig_token_lookup) rig_token_lookup = nullptr;
    decltype(&::rig_set_conf) rig_set_conf = nullptr;
    decltype(&::rigerror2) rigerror2 = nullptr;
    decltype(&::rig_init) rig_init = nullptr;
    decltype(&::rig_open) rig_open = nullptr;
    decltype(&::rig_set_cache_timeout_ms) rig_set_cache_timeout_ms = nullptr;
    decltype(&::rig_close) rig_close = nullptr;
    decltype(&::rig_cleanup) rig_cleanup = nullptr;
    decltype(&::rig_get_freq) rig_get_freq = nullptr;
    decltype(&::rig_get_mode) rig_get_mode = nullptr;
    decltype(&::rig_strrmode) rig_strrmode = nullptr;
    decltype(&::rig_set_freq) rig_set_freq = nullptr;
    decltype(&::rig_parse_mode) rig_parse_mode = nullptr;
    decltype(&::rig_set_mode) rig_set_mode = nullptr;
    decltype(&::rig_strstatus) rig_strstatus = nullptr;
    decltype(&::rig_list_foreach) rig_list_foreach = nullptr;
};

// The functions, once Hamlib was found (HamlibLoaded).
CHamlibApi g_hamlib;

const CHamlibApi& Hamlib() { return g_hamlib; }

}  // namespace

bool HamlibLoaded(std::string* failure) {
    static std::string why;
    static const bool loaded = [] {
        static COrvLibrary library("libhamlib.so.4");
        bool all = library.IsOpen();
        all = all && library.Bind(g_hamlib.rig_set_debug, "rig_set_debug");
        all = all && library.Bind(g_hamlib.rig_load_all_backends, "rig_load_all_backends");
        all = all && library.Bind(g_hamlib.rig_token_lookup, "rig_token_lookup");
        all = all && library.Bind(g_hamlib.rig_set_conf, "rig_set_conf");
        all = all && library.Bind(g_hamlib.rigerror2, "rigerror2");
        all = all && library.Bind(g_hamlib.rig_init, "rig_init");
        all = all && library.Bind(g_hamlib.rig_open, "rig_open");
        all = all && library.Bind(g_hamlib.rig_set_cache_timeout_ms, "rig_set_cache_timeout_ms");
        all = all && library.Bind(g_hamlib.rig_close, "rig_close");
        all = all && library.Bind(g_hamlib.rig_cleanup, "rig_cleanup");
        all = all && library.Bind(g_hamlib.rig_get_freq, "rig_get_freq");
        all = all && library.Bind(g_hamlib.rig_get_mode, "rig_get_mode");
        all = all && library.Bind(g_hamlib.rig_strrmode, "rig_strrmode");
        all = all && library.Bind(g_hamlib.rig_set_freq, "rig_set_freq");
        all = all && library.Bind(g_hamlib.rig_parse_mode, "rig_parse_mode");
        all = all && library.Bind(g_hamlib.rig_set_mode, "rig_set_mode");
        all = all && library.Bind(g_hamlib.rig_strstatus, "rig_strstatus");
        all = all && library.Bind(g_hamlib.rig_list_foreach, "rig_list_foreach");
        if (!all) why = library.Failure();
        return all;
    }();
    if (!loaded && failure != nullptr)
        *failure = OrvFormat("Hamlib (libhamlib.so.4) を読み込めません｡%s", why);
    return loaded;
}

namespace {

// Hamlib keeps its backends in one list that loading changes: every backend is loaded once,
// before any radio is made or the list is read, so that the threads only ever read it.
void LoadBackends() {
    static std::once_flag once;
    std::call_once(once, [] {
        Hamlib().rig_set_debug(RIG_DEBUG_NONE);
        Hamlib().rig_load_all_backends();
    });
}

void SetConf(RIG* rig, const char* name, const std::string& value) {
    const token_t token = Hamlib().rig_token_lookup(rig, name);
    if (token != RIG_CONF_END) Hamlib().rig_set_conf(rig, token, value.c_str());
}

// Hamlib's network model connects without a timeout of its own: a host that does not answer
// would hold the thread for minutes. The port is tried here first, for as long as an exchange
// may take.
bool PortAnswers(const std::string& path, std::string& failure) {
    const std::size_t colon = path.rfind(':');
    const std::string host = colon == std::string::npos ? path : path.substr(0, colon);
    const std::string port = colon == std::string::npos ? "4532" : path.substr(colon + 1);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) {
        failure = OrvFormat("%s が見つかりません｡", host);
        return false;
    }
    bool answered = false;
    for (addrinfo* a = found; a != nullptr && !answered; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            answered = true;
        } else if (errno == EINPROGRESS) {
            pollfd wait{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            answered = poll(&wait, 1, CHamlibRig::kTimeoutMs) == 1 &&
                       getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        close(fd);
    }
    freeaddrinfo(found);
    if (!answered) failure = OrvFormat("%s に接続できません｡", path);
    return answered;
}

}  // namespace

CHamlibRig::CHamlibRig(int model, std::string path, int serialSpeed)
    : m_model(model), m_path(std::move(path)), m_speed(serialSpeed) {}

CHamlibRig::~CHamlibRig() { Close(); }

bool CHamlibRig::Fail(std::string_view what, int code) {
    // rigerror would bring Hamlib's whole debug trace along; its short text is enough.
    m_failure = OrvFormat("%s (%s)", std::string(what), Hamlib().rigerror2(code));
    return false;
}

bool CHamlibRig::Open() {
    Close();
    if (!HamlibLoaded(&m_failure)) return false;
    LoadBackends();
    m_rig = Hamlib().rig_init(static_cast<rig_model_t>(m_model));
    if (m_rig == nullptr) {
        m_failure = OrvFormat("無線機の機種 %i が Hamlib にありません｡", m_model);
        return false;
    }
    const bool network = m_rig->caps->port_type == RIG_PORT_NETWORK;
    if (network && !PortAnswers(m_path, m_failure)) {
        Close();
        return false;
    }
    if (!m_path.empty()) SetConf(m_rig, "rig_pathname", m_path);
    if (m_speed > 0 && m_rig->caps->port_type == RIG_PORT_SERIAL)
        SetConf(m_rig, "serial_speed", std::to_string(m_speed));
    SetConf(m_rig, "timeout", std::to_string(kTimeoutMs));
    SetConf(m_rig, "retry", "0");
    SetConf(m_rig, "timeout_retry", "0");
    const int opened = Hamlib().rig_open(m_rig);
    if (opened != RIG_OK) {
        Fail(OrvFormat("%s を開けません｡", m_path.empty() ? std::string("無線機") : m_path),
             opened);
        Close();
        return false;
    }
    // Each poll asks the radio itself: a cached answer would show a turn of the dial late.
    Hamlib().rig_set_cache_timeout_ms(m_rig, HAMLIB_CACHE_ALL, 0);
    m_open = true;
    return true;
}

void CHamlibRig::Close() {
    if (m_rig == nullptr) return;
    if (m_open) Hamlib().rig_close(m_rig);
    Hamlib().rig_cleanup(m_rig);
    m_rig = nullptr;
    m_open = false;
}

bool CHamlibRig::Read(CRigReading& reading) {
    if (!m_open) {
        m_failure = "無線機が開かれていません｡";
        return false;
    }
    freq_t freq = 0;
    if (const int got = Hamlib().rig_get_freq(m_rig, RIG_VFO_CURR, &freq); got != RIG_OK)
        return Fail("周波数を読めません｡", got);
    rmode_t mode = RIG_MODE_NONE;
    pbwidth_t width = 0;
    if (const int got = Hamlib().rig_get_mode(m_rig, RIG_VFO_CURR, &mode, &width); got != RIG_OK)
        return Fail("ﾓｰﾄﾞを読めません｡", got);
    reading.hz = static_cast<long long>(freq + 0.5);
    reading.mode = mode == RIG_MODE_NONE ? std::string() : std::string(Hamlib().rig_strrmode(mode));
    return true;
}

bool CHamlibRig::SetFrequency(long long hz) {
    if (!m_open) {
        m_failure = "無線機が開かれていません｡";
        return false;
    }
    if (const int set = Hamlib().rig_set_freq(m_rig, RIG_VFO_CURR, static_cast<freq_t>(hz));
        set != RIG_OK)
        return Fail("周波数を設定できません｡", set);
    return true;
}

bool CHamlibRig::SetMode(std::string_view mode) {
    if (!m_open) {
        m_failure = "無線機が開かれていません｡";
        return false;
    }
    const rmode_t parsed = Hamlib().rig_parse_mode(std::string(mode).c_str());
    if (parsed == RIG_MODE_NONE) {
        m_failure = OrvFormat("ﾓｰﾄﾞ %s は Hamlib にありません｡", std::string(mode));
        return false;
    }
    if (const int set = Hamlib().rig_set_mode(m_rig, RIG_VFO_CURR, parsed, RIG_PASSBAND_NORMAL);
        set != RIG_OK)
        return Fail("ﾓｰﾄﾞを設定できません｡", set);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The list of models

namespace {

int AddModel(const rig_caps* caps, rig_ptr_t data) {
    auto* models = static_cast<std::vector<CRigModel>*>(data);
    models->push_back({static_cast<int>(caps->rig_model), caps->mfg_name ? caps->mfg_name : "",
                       caps->model_name ? caps->model_name : "",
                       Hamlib().rig_strstatus(caps->status)});
    return 1;  // go on
}

}  // namespace

const std::vector<CRigModel>& HamlibRigModels() {
    static const std::vector<CRigModel> models = [] {
        std::vector<CRigModel> all;
        if (!HamlibLoaded(nullptr)) return all;
        LoadBackends();
        Hamlib().rig_list_foreach(AddModel, &all);
        std::sort(all.begin(), all.end(), [](const CRigModel& a, const CRigModel& b) {
            const std::string ma = OrvAsciiUpper(a.manufacturer);
            const std::string mb = OrvAsciiUpper(b.manufacturer);
            if (ma != mb) return ma < mb;
            if (a.name != b.name) return a.name < b.name;
            return a.model < b.model;
        });
        return all;
    }();
    return models;
}

std::vector<CRigModel> FindRigModels(const std::vector<CRigModel>& models, std::string_view query) {
    std::vector<std::string> words;
    std::istringstream in{OrvAsciiUpper(query)};
    for (std::string word; in >> word;) words.push_back(word);
    std::vector<CRigModel> found;
    for (const CRigModel& m : models) {
        const std::string text =
            OrvAsciiUpper(std::to_string(m.model) + " " + m.manufacturer + " " + m.name);
        if (std::all_of(words.begin(), words.end(), [&text](const std::string& word) {
                return text.find(word) != std::string::npos;
            }))
            found.push_back(m);
    }
    return found;
}

const CRigModel* FindRigModel(int model) {
    const std::vector<CRigModel>& models = HamlibRigModels();
    const auto it = std::find_if(models.begin(), models.end(),
                                 [model](const CRigModel& m) { return m.model == model; });
    return it == models.end() ? nullptr : &*it;
}
