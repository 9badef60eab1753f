/*
 * Runs web requests side by side on one libcurl multi handle, without blocking the caller. start
 * configures an easy handle and queues it, and repeated calls to poll move the data along and
 * report each completed transfer through finish. Between the two, a Transfer holds the request,
 * the body received so far and curl's error text. waitForActivity only sleeps until there is
 * something to do, so poll must still follow it.
 */
#include "engine/net/CurlWebRequests.h"

#include <curl/curl.h>

#include <mutex>
#include <vector>

#include "engine/core/Log.h"

namespace eng {

namespace {

// curl holds raw pointers to this object and its errbuf, so it must stay at one address and
// outlive its easy handle. That is why transfers are held by unique_ptr: the vector may reallocate
// without moving them.
struct Transfer {
    WebRequestPtr req;
    CURL* easy = nullptr;
    std::string body;
    size_t cap = 0;
    bool tooLarge = false;
    char errbuf[CURL_ERROR_SIZE] = {};
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // A body of exactly cap bytes is accepted. With cap 1000 and 900 bytes stored, a chunk of 100
    // fits and one of 101 stops the transfer. The flag lets poll tell this stop from other write
    // errors.
    if (t->body.size() + n > t->cap) {
        t->tooLarge = true;
        return 0;  // makes curl stop with a write error
    }
    t->body.append(data, n);
    return n;
}

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct CurlWebRequests::Impl {
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;
};

CurlWebRequests::CurlWebRequests(WebRequestSettings settings)
    : WebRequests(std::move(settings)), impl_(std::make_unique<Impl>()) {
    initCurlOnce();
    impl_->multi = curl_multi_init();
    if (!impl_->multi) Log::error("web requests: libcurl could not start; every request will fail");
}

CurlWebRequests::~CurlWebRequests() {
    abortAll();
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

// Drops the transfers without calling finish for them. Each easy handle leaves the multi handle
// before it is freed, and the Transfer objects go last because curl still points into them.
void CurlWebRequests::abortAll() {
    for (auto& t : impl_->transfers) {
        if (impl_->multi) curl_multi_remove_handle(impl_->multi, t->easy);
        curl_easy_cleanup(t->easy);
    }
    impl_->transfers.clear();
}

void CurlWebRequests::start(const WebRequestPtr& req) {
    CURL* easy = impl_->multi ? curl_easy_init() : nullptr;
    if (!easy) {
        // Failures in start are reported from inside the call, so finish can run before start
        // returns.
        finish(req, WebResult::ConnectionError, 0, {}, "libcurl is not available");
        return;
    }
    const WebRequestSettings& s = settings();
    auto t = std::make_unique<Transfer>();
    t->req = req;
    t->easy = easy;
    t->cap = s.maxBodyBytes;
    curl_easy_setopt(easy, CURLOPT_URL, req->url().c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    // An https-only request never leaves https: only the loopback
    // development server is asked over http, and no redirect leads to http.
    const bool httpsOnly = req->options().httpsOnly;
    const bool loopback = WebRequest::isLoopbackHost(WebRequest::hostOf(req->url()));
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, !httpsOnly || loopback ? "http,https" : "https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, httpsOnly ? "https" : "http,https");
    // With 0 redirects allowed, a 3xx answer is not followed and poll reports it as Success, being
    // below 400.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, s.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(s.maxRedirects));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without a bundle, curl keeps its default certificate source.
    if (!s.caBundle.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, s.caBundle.c_str());
    // Covers the whole transfer, connecting included: 2.5 s becomes 2500 ms.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(s.timeoutSeconds * 1000.0));
    // Lets curl refuse early when the server announces a larger size. onBody still counts, because
    // the size may be unannounced and the decoded body may be longer.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // any encoding curl can decode
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "truckduel");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errbuf);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
    if (curl_multi_add_handle(impl_->multi, easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        finish(req, WebResult::ConnectionError, 0, {}, "libcurl refused the request");
        return;
    }
    impl_->transfers.push_back(std::move(t));
}

void CurlWebRequests::waitForActivity(int maxMs) {
    // With no transfers the poll would just sleep for maxMs, so it is skipped.
    if (impl_->multi && !impl_->transfers.empty()) curl_multi_poll(impl_->multi, nullptr, 0, maxMs, nullptr);
}

void CurlWebRequests::poll(double) {
    if (!impl_->multi || impl_->transfers.empty()) return;
    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // Copied out now because msg is no longer valid once the handle is removed from the multi
        // handle.
        CURL* easy = msg->easy_handle;
        const CURLcode code = msg->data.result;
        Transfer* t = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &t);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        curl_multi_remove_handle(impl_->multi, easy);
        if (t) {
            // The URL string belongs to the easy handle, so it is passed on before the cleanup
            // below, and before finish reports the request.
            char* effective = nullptr;
            if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
                setFinalUrl(t->req, effective);
            std::string why = t->errbuf[0] ? t->errbuf : curl_easy_strerror(code);
            // curl counts a 404 as a completed transfer, so the status is checked separately and
            // the error body is kept. The failures further down pass an empty body, dropping any
            // partial data.
            if (code == CURLE_OK && status >= 400)
                finish(t->req, WebResult::HttpError, status, std::move(t->body), "HTTP status " + std::to_string(status));
            else if (code == CURLE_OK)
                finish(t->req, WebResult::Success, status, std::move(t->body), {});
            else if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED)
                finish(t->req, WebResult::BodyTooLarge, status, {},
                       "the answer is longer than " + std::to_string(settings().maxBodyBytes) + " bytes");
            else if (code == CURLE_OPERATION_TIMEDOUT)
                finish(t->req, WebResult::TimedOut, status, {}, why);
            else
                finish(t->req, WebResult::ConnectionError, status, {}, why);
        }
        // The handle is freed before its Transfer, whose buffers it points to. Erasing by address
        // leaves the other transfers untouched.
        curl_easy_cleanup(easy);
        std::erase_if(impl_->transfers, [t](const std::unique_ptr<Transfer>& p) { return p.get() == t; });
    }
}

}  // namespace eng
