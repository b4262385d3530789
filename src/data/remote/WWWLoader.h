#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace Data {

struct WWWResult {
    enum class Status { Success = 0, Fail = 1 };
    Status status = Status::Fail;
    std::string text;
};

// Plain text downloads for the publisher services.
class WWWLoader : public Engine::Component {
    ENGINE_COMPONENT(WWWLoader)
public:
    using Form = std::map<std::string, std::string>;
    using Callback = std::function<void(const WWWResult&)>;

    // GET (or POST of the url-encoded form when postData is given) with a limit of breakTime seconds;
    // the callback gets Success and the body, or Fail and an empty text after any error.
    static void Load(const std::string& link, double breakTime, Callback callback,
                     std::optional<Form> postData = std::nullopt);

    static std::string UrlEncode(const std::string& s);
    static std::string EncodeForm(const Form& form);
};

// True for http:// and https:// addresses (anything else is never requested).
bool IsWebAddress(const std::string& url);

}  // namespace Data
