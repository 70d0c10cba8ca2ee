/*
 * Turns the advertisement enums into log text and holds the process-wide choice of provider.
 * Callers reach the provider through Service(), which reads the pointer that SetService stores and
 * uses a built-in TestAdService while that pointer is null. Swapping changes the pointer alone:
 * initialisation, loads and listeners stay with the provider that received them.
 */
#include "engine/app/ads/ad_service.h"

#include "engine/app/ads/test_ad_service.h"

namespace engine {

const char* ToString(BannerPosition value) {
  switch (value) {
    case BannerPosition::TopLeft:
      return "TopLeft";
    case BannerPosition::TopCenter:
      return "TopCenter";
    case BannerPosition::TopRight:
      return "TopRight";
    case BannerPosition::BottomLeft:
      return "BottomLeft";
    case BannerPosition::BottomCenter:
      return "BottomCenter";
    case BannerPosition::BottomRight:
      return "BottomRight";
    case BannerPosition::Center:
      return "Center";
  }
  // BannerPosition has no Unknown enumerator, so this text appears only for a value outside the
  // enum, such as one cast from an integer.
  return "Unknown";
}

const char* ToString(AdInitializationError value) {
  switch (value) {
    case AdInitializationError::Unknown:
      return "Unknown";
    case AdInitializationError::InternalError:
      return "InternalError";
    case AdInitializationError::InvalidArgument:
      return "InvalidArgument";
    case AdInitializationError::AdBlockerDetected:
      return "AdBlockerDetected";
  }
  return "Unknown";
}

const char* ToString(AdLoadError value) {
  switch (value) {
    case AdLoadError::Unknown:
      return "Unknown";
    case AdLoadError::NotInitialized:
      return "NotInitialized";
    case AdLoadError::InternalError:
      return "InternalError";
    case AdLoadError::InvalidArgument:
      return "InvalidArgument";
    case AdLoadError::NoFill:
      return "NoFill";
    case AdLoadError::Timeout:
      return "Timeout";
  }
  return "Unknown";
}

const char* ToString(AdShowError value) {
  switch (value) {
    case AdShowError::Unknown:
      return "Unknown";
    case AdShowError::NotInitialized:
      return "NotInitialized";
    case AdShowError::NotReady:
      return "NotReady";
    case AdShowError::VideoPlayerError:
      return "VideoPlayerError";
    case AdShowError::InvalidArgument:
      return "InvalidArgument";
    case AdShowError::NoConnection:
      return "NoConnection";
    case AdShowError::AlreadyShowing:
      return "AlreadyShowing";
    case AdShowError::InternalError:
      return "InternalError";
  }
  return "Unknown";
}

const char* ToString(AdShowCompletionState value) {
  switch (value) {
    case AdShowCompletionState::Unknown:
      return "Unknown";
    case AdShowCompletionState::Skipped:
      return "Skipped";
    case AdShowCompletionState::Completed:
      return "Completed";
  }
  return "Unknown";
}

namespace {
// Returns the pointer by reference so that SetService can assign to the same static that Service()
// reads; it starts out null.
IAdService*& CurrentService() {
  static IAdService* service = nullptr;
  return service;
}
}  // namespace

IAdService& Advertisement::Service() {
  // Built on the first call even when another provider is set, and kept until the program exits,
  // so its clock, loads and pending calls survive a switch to another provider and back.
  static TestAdService fallback;
  return CurrentService() ? *CurrentService() : fallback;
}

void Advertisement::SetService(IAdService* service) { CurrentService() = service; }

}  // namespace engine
