/*
 * Plays a video file through a DirectShow filter graph whose video window is made a child of a
 * panel we own. Play always calls Stop first, so only one graph exists at a time. COM is
 * initialised on the first successful Play and released only in the destructor. Once the graph
 * exists, every failure calls Stop before Fail throws, so a caller that catches the QxError sees
 * Playing() as false.
 */
#include "win32ui/video_player.h"

#include <dshow.h>

#include <cstdio>

#include "platform/qx_error.h"
#include "platform/win32/utf16.h"

namespace qx::win32ui {
namespace {

// Releases a COM pointer and nulls it, so a second call on the same field does nothing and Stop
// may run any number of times.
template <typename T>
void Release(T*& p) {
  if (p != nullptr) p->Release();
  p = nullptr;
}

// Writes the HRESULT as eight upper-case hex digits (E_NOINTERFACE gives 80004002) and throws;
// because it is noreturn, callers need no code after it.
[[noreturn]] void Fail(const std::string& path, const char* what, HRESULT hr) {
  char code[16];
  std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(hr));
  throw QxError("The video " + path + " could not be played (" + what + ", error 0x" + code +
                ")");
}

}  // namespace

// Stop runs first so no interface is released after COM is gone; CoUninitialize pairs with the one
// CoInitializeEx that succeeded in Play.
VideoPlayer::~VideoPlayer() {
  Stop();
  if (com_ready_) CoUninitialize();
}

void VideoPlayer::Stop() {
  // The graph is stopped before its window is hidden and unowned.
  if (control_ != nullptr) control_->Stop();
  if (window_ != nullptr) {
    // Hand the video window back before the graph goes, or it would keep
    // drawing into our panel.
    window_->put_Visible(OAFALSE);
    window_->put_Owner(0);
  }
  Release(window_);
  Release(control_);
  Release(graph_);
}

void VideoPlayer::Play(const std::string& path, HWND panel) {
  // Drops any graph from an earlier file before building a new one.
  Stop();
  if (!com_ready_) {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(hr)) Fail(path, "COM", hr);
    // Set only after success, so a failed initialisation is tried again on the next Play.
    com_ready_ = true;
  }
  HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IGraphBuilder, reinterpret_cast<void**>(&graph_));
  if (FAILED(hr)) Fail(path, "filter graph", hr);

  IBaseFilter* renderer = nullptr;
  hr = CoCreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                        reinterpret_cast<void**>(&renderer));
  // The renderer is optional: if it cannot be created, RenderFile picks its own. The graph holds
  // its own reference once the filter is added, so ours is released here.
  if (SUCCEEDED(hr)) {
    graph_->AddFilter(renderer, L"Video Renderer");
    renderer->Release();
  }
  const std::wstring file = platform::ToWide(path);
  hr = graph_->RenderFile(file.c_str(), nullptr);
  if (FAILED(hr)) {
    Stop();
    Fail(path, "no decoder for it, or the file is missing", hr);
  }
  // Neither query is checked: window_ may stay null, and the video then plays with no window of
  // ours; a null control_ is caught below.
  graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_));
  graph_->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window_));
  if (window_ != nullptr) {
    RECT r;
    GetClientRect(panel, &r);
    window_->put_Owner(reinterpret_cast<OAHWND>(panel));
    window_->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    // The message drain sends mouse and keyboard messages from the video window on to the panel.
    window_->put_MessageDrain(reinterpret_cast<OAHWND>(panel));
    window_->SetWindowPosition(0, 0, r.right, r.bottom);
    window_->put_Visible(OATRUE);
  }
  if (control_ == nullptr) {
    Stop();
    Fail(path, "media control", E_NOINTERFACE);
  }
  hr = control_->Run();
  if (FAILED(hr)) {
    Stop();
    Fail(path, "start", hr);
  }
}

}  // namespace qx::win32ui
