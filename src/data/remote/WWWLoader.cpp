/*
 * Fetches text by GET or form POST and reports the outcome through one callback. Load starts
 * LoadRoutine on a persistent object, and the routine polls the request once per frame until it is
 * done or too late. The result starts as Fail with an empty text and is filled in on success
 * alone, so a refused address, a timeout and a server error look the same to the caller.
 */
#include "data/remote/WWWLoader.h"

#include <fmt/format.h>

#include <chrono>

#include "data/remote/PersistentComponent.h"
#include "engine/core/Log.h"
#include "engine/web/WebRequest.h"

namespace Data {

namespace {
// The parameters are taken by value because the coroutine runs on after Load has returned;
// references would dangle.
Engine::Routine LoadRoutine(std::string link, double breakTime, WWWLoader::Callback callback,
                            std::optional<WWWLoader::Form> postData) {
    WWWResult result;
    if (!IsWebAddress(link)) {
        Engine::Debug::LogWarning("WWWLoader: not an http or https address");
        if (callback) callback(result);
        co_return;
    }
    auto request = postData ? Engine::WebRequest::Post(link, WWWLoader::EncodeForm(*postData))
                            : Engine::WebRequest::Get(link);
    // Zero or less switches off this limit and also the one in the loop below.
    request->timeout = breakTime > 0 ? breakTime : 0;
    request->Send();
    const auto started = std::chrono::steady_clock::now();
    while (!request->isDone()) {
        co_await Engine::NextFrame{};
        const double waited =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // One second of grace lets the request's own limit act first: with 5 seconds the loop
        // gives up after 6.
        if (breakTime > 0 && !request->isDone() && waited > breakTime + 1.0) {
            request->Abort();
            break;
        }
    }
    if (request->isDone() && request->result() == Engine::WebRequest::Result::Success) {
        result.status = WWWResult::Status::Success;
        result.text = request->text();
    }
    if (callback) callback(result);
    request.reset();
}
}  // namespace

bool IsWebAddress(const std::string& url) {
    auto starts = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    return (starts("http://") && url.size() > 7) || (starts("https://") && url.size() > 8);
}

void WWWLoader::Load(const std::string& link, double breakTime, Callback callback,
                     std::optional<Form> postData) {
    PersistentComponent<WWWLoader>("WWWLoader")->StartRoutine(LoadRoutine(link, breakTime, std::move(callback), std::move(postData)));
}

std::string WWWLoader::UrlEncode(const std::string& s) {
    std::string out;
    // Unsigned, so bytes above 127 print as two hex digits: "é" in UTF-8 becomes "%C3%A9".
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else if (c == ' ')
            out += '+';
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

std::string WWWLoader::EncodeForm(const Form& form) {
    std::string out;
    // The map yields its keys in sorted order: b=2 and a="x y" give "a=x+y&b=2".
    for (auto& [k, v] : form) {
        if (!out.empty()) out += '&';
        out += UrlEncode(k) + "=" + UrlEncode(v);
    }
    return out;
}

}  // namespace Data
