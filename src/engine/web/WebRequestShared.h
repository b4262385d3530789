#pragma once
// What the desktop's libcurl transfer (WebRequest.cpp) and the browser's fetch (WebRequest.web.cpp) have in
// common: the request bookkeeping in WebRequestShared.cpp, and the few calls each transfer provides.
#include <memory>
#include <string>

#include "engine/web/WebRequest.h"

namespace Engine::WebDetail {

// How a transfer ended, before its answer is read.
enum class Outcome { Answered, Timeout, TooLarge, TooManyRedirects, Failed };

// Sets the result from the outcome: an answer of 400 and up is "HTTP <code>", a body over the limit is
// dropped, `message` tells why a connection failed.
void Settle(WebRequest& r, long status, Outcome outcome, const std::string& message);
// Ends a request that never started; its callback follows on the next poll.
void FailNow(WebRequest& r, const std::string& why);
// Takes a running request out of the running list (null when it is not there); the caller holds it.
std::shared_ptr<WebRequest> TakeRunning(WebRequest* r);
void AddRunning(std::shared_ptr<WebRequest> r);
// The request ended; its callback runs on the next poll.
void AddFinished(std::shared_ptr<WebRequest> r);
void RunCallback(WebRequest& r);
// Header names and values go on the wire verbatim: a line break would smuggle in another header.
bool SafeHeader(const std::string& name, const std::string& value);
bool HasHeader(const std::map<std::string, std::string>& headers, const char* name);

// Each transfer's own part.
// Starts the transfer of a request that was never sent.
void Start(WebRequest& r);
// Stops its transfer (no answer follows).
void Cancel(WebRequest& r);
// Advances the running transfers; the ones that ended are settled and added to the finished list.
void Advance();

}  // namespace Engine::WebDetail
