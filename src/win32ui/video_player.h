#pragma once
// Plays a video file inside a window of ours with DirectShow: a filter
// graph that renders the file, with the GDI video renderer added first so
// that the frames are drawn into the owned child window (the default
// renderer drew nothing under Wine) and no player controls appear.
#include <windows.h>

#include <string>

struct IGraphBuilder;
struct IMediaControl;
struct IVideoWindow;

namespace qx::win32ui {

class VideoPlayer {
 public:
  VideoPlayer() = default;
  ~VideoPlayer();
  VideoPlayer(const VideoPlayer&) = delete;
  VideoPlayer& operator=(const VideoPlayer&) = delete;

  // Stops what plays, then opens `path` and plays it filling `panel`.
  // Raises QxError with the system's reason when the file cannot be played.
  void Play(const std::string& path, HWND panel);
  void Stop();
  bool Playing() const { return control_ != nullptr; }

 private:
  bool com_ready_ = false;
  IGraphBuilder* graph_ = nullptr;
  IMediaControl* control_ = nullptr;
  IVideoWindow* window_ = nullptr;
};

}  // namespace qx::win32ui
