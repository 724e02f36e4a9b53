// SPDX-License-Identifier: Apache-2.0
#pragma once

// Qt's event queue is guarded by a futex that ThreadSanitizer cannot see, so an
// event posted from a worker looks unsynchronised to it when the receiver reads
// it. These two calls state the hand-over the queue really makes; outside
// ThreadSanitizer builds they are nothing.

#if defined(__SANITIZE_THREAD__)
#define TALUVIC_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TALUVIC_TSAN 1
#endif
#endif

#ifdef TALUVIC_TSAN
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
// The sender, just before posting `object`.
inline void ReleaseToReceiver(void* object) {
  __tsan_release(object);
}
// The receiver, before reading `object`.
inline void AcquireFromSender(void* object) {
  __tsan_acquire(object);
}
#else
inline void ReleaseToReceiver(void*) {}
inline void AcquireFromSender(void*) {}
#endif
