#include "dialog/loose_file_watch.h"

#include "platform/folder_watch.h"

namespace tarnwick {

namespace {
// How long a wait lasts before the thread looks whether it is to stop.
constexpr int kWaitMilliseconds = 100;
}  // namespace

LooseFileWatch::LooseFileWatch(std::wstring folder) : folder_(std::move(folder)) {
    thread_ = std::thread([this] {
        FolderWatch watch(folder_);
        while (!stop_.load()) {
            if (watch.WaitForChange(kWaitMilliseconds)) changed_.store(true);
        }
    });
}

LooseFileWatch::~LooseFileWatch() {
    stop_.store(true);
    thread_.join();
}

}  // namespace tarnwick
