// File: bench/http_bench.cpp
//
// Fetches one 256 MiB body from nginx on loopback through HttpRequest() and through libcurl
// directly, each in a child process of its own, and prints the throughput of each, their ratio
// and each child's peak resident memory. Goals: HttpRequest() reaches at least 0.8 of libcurl's
// throughput, and its peak memory stays within 1.25 times the body plus 32 MiB.

#include <curl/curl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/integration/support/servers.h"
#include "web/http_request.h"

namespace {

// This is 268,435,456 bytes, which main writes as exactly 256 blocks of 1 MiB.
constexpr std::size_t kBodySize = 256U << 20;
constexpr int kRounds = 3;

// The child sends a Result to its parent as raw bytes through a pipe, so it must stay a
// fixed-size, plain-data struct; both ends use sizeof.
struct Result {
  double seconds = 0;
  double bytes = 0;
  double peakMiB = 0;
};

double PeakResidentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // VmHWM is the process's peak resident memory in kB; rfind at position 0 tests for the prefix.
    // If the line is not found, the function returns 0.
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::stod(line.substr(6)) / 1024.0;  // kB
    }
  }
  return 0;
}

// This is libcurl's write callback. Returning size * count tells libcurl that every byte was
// taken; any other count would end the transfer.
std::size_t Append(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<std::vector<std::uint8_t>*>(user);
  body->insert(body->end(), data, data + size * count);
  return size * count;
}

std::size_t FetchWithCurl(const std::string& url) {
  std::vector<std::uint8_t> body;
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  // An empty proxy string turns off any proxy named in the environment, so the loopback fetch goes
  // straight to nginx.
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  // The result code is not read; main sees a failed transfer as a body shorter than kBodySize.
  curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  return body.size();
}

std::size_t FetchWithHttpRequest(const std::string& url) { return HttpRequest(url).size(); }

// Runs one fetch in a child process so that its peak memory is its own.
Result Measure(std::size_t (*fetch)(const std::string&), const std::string& url) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    return {};
  }
  pid_t child = fork();
  // The child times only the fetch, then reports to its parent; _exit ends it without running the
  // parent's exit handlers.
  if (child == 0) {
    close(pipeFds[0]);
    auto start = std::chrono::steady_clock::now();
    std::size_t size = fetch(url);
    Result r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.bytes = static_cast<double>(size);
    r.peakMiB = PeakResidentMiB();
    ssize_t written = write(pipeFds[1], &r, sizeof r);
    _exit(written == static_cast<ssize_t>(sizeof r) ? 0 : 1);
  }
  close(pipeFds[1]);
  Result r;
  // If the child died before writing a whole Result, r becomes all zeros; bytes is then 0, and
  // main stops with "short body".
  if (read(pipeFds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) {
    r = {};
  }
  close(pipeFds[0]);
  waitpid(child, nullptr, 0);
  return r;
}

}  // namespace

int main() {
  testing_servers::NginxServer server("");
  if (!server.started()) {
    std::fprintf(stderr, "nginx did not start:\n%s\n", server.ErrorLog().c_str());
    return 1;
  }
  {
    std::ofstream out(server.root() + "/body.bin", std::ios::binary);
    std::vector<char> block(1 << 20);
    for (std::size_t i = 0; i < block.size(); ++i) {
      block[i] = static_cast<char>(i * 31 + 7);
    }
    for (std::size_t written = 0; written < kBodySize; written += block.size()) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  const std::string url = server.Url("/body.bin");

  // best[0] holds libcurl and best[1] holds HttpRequest, each the round with the shortest time.
  // The round == 0 test seeds them, since a zeroed seconds value would otherwise always count as
  // fastest.
  Result best[2];
  for (int round = 0; round < kRounds; ++round) {
    Result curl = Measure(&FetchWithCurl, url);
    Result ours = Measure(&FetchWithHttpRequest, url);
    if (curl.bytes != kBodySize || ours.bytes != kBodySize) {
      std::fprintf(stderr, "short body: libcurl %.0f, HttpRequest %.0f bytes\n", curl.bytes,
                   ours.bytes);
      return 1;
    }
    if (round == 0 || curl.seconds < best[0].seconds) {
      best[0] = curl;
    }
    if (round == 0 || ours.seconds < best[1].seconds) {
      best[1] = ours;
    }
  }

  const double mib = static_cast<double>(kBodySize) / (1 << 20);
  // For 256 MiB this is 1.25 * 256 + 32 = 352 MiB.
  const double limit = 1.25 * mib + 32;
  std::printf("body: %.0f MiB from nginx on loopback, best of %d rounds\n\n", mib, kRounds);
  std::printf("%-16s %12s %14s\n", "", "MiB/s", "peak RSS MiB");
  const char* names[2] = {"libcurl direct", "HttpRequest"};
  for (int i = 0; i < 2; ++i) {
    std::printf("%-16s %12.1f %14.1f\n", names[i], mib / best[i].seconds, best[i].peakMiB);
  }
  // Both fetched the same body, so the time ratio libcurl over ours equals the throughput ratio.
  // For example, 1.0 s against 1.25 s gives 0.8, which just meets the goal.
  const double ratio = best[0].seconds / best[1].seconds;
  std::printf("\nthroughput ratio HttpRequest / libcurl: %.3f (goal >= 0.8: %s)\n", ratio,
              ratio >= 0.8 ? "met" : "missed");
  std::printf("HttpRequest peak memory: %.1f MiB (goal <= %.1f MiB: %s)\n", best[1].peakMiB, limit,
              best[1].peakMiB <= limit ? "met" : "missed");
  return 0;
}
