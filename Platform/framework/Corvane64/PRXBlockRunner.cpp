#include "PRXBlockRunner.h"

#include "PRXException.h"

#include <QCoreApplication>
#include <QThread>

#include <exception>

#if defined(__SANITIZE_THREAD__)
#define PRX_TSAN_ANNOTATE 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PRX_TSAN_ANNOTATE 1
#endif
#endif

#ifdef PRX_TSAN_ANNOTATE
#include <sanitizer/tsan_interface.h>
extern "C" void AnnotateIgnoreWritesBegin(const char *file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char *file, int line);
extern "C" void AnnotateIgnoreReadsBegin(const char *file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char *file, int line);
#endif

namespace {

// One request from a waiting thread: the work and what came of it. It lives on the caller's stack; the
// main thread touches it only while the caller waits.
struct BlockCall
{
    const std::function<void()> *function = nullptr;
    std::exception_ptr error;
};

// The hand-over through Qt's event queue orders memory for the program, but the uninstrumented Qt hides
// it from ThreadSanitizer. These tell the detector what Qt guarantees: the caller's writes before posting
// are seen by the main thread, and the main thread's writes are seen by the caller after the wait.
inline void handOver(BlockCall *call)
{
#ifdef PRX_TSAN_ANNOTATE
    __tsan_release(call);
#else
    Q_UNUSED(call);
#endif
}

inline void takeOver(BlockCall *call)
{
#ifdef PRX_TSAN_ANNOTATE
    __tsan_acquire(call);
#else
    Q_UNUSED(call);
#endif
}

// Qt builds the queued call object from inline code of ours on the caller's thread and reads it on the
// main thread; only Qt's own (invisible) lock orders the two. The detector is told to ignore the caller's
// side of that object while it is posted.
class IgnoreQueuedCallAccesses
{
public:
    IgnoreQueuedCallAccesses()
    {
#ifdef PRX_TSAN_ANNOTATE
        AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
        AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
#endif
    }
    ~IgnoreQueuedCallAccesses()
    {
#ifdef PRX_TSAN_ANNOTATE
        AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
        AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
#endif
    }
    IgnoreQueuedCallAccesses(const IgnoreQueuedCallAccesses &) = delete;
    IgnoreQueuedCallAccesses &operator=(const IgnoreQueuedCallAccesses &) = delete;
};

} // namespace

void PRXBlockRunner::start(const std::function<void()> &function)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        throw PRXException(QStringLiteral("PRXBlockRunner::start: no application object, so there is no main "
                                          "thread to run the work on"),
                           -1);
    if (QThread::currentThread() == app->thread()) {
        function();
        return;
    }

    BlockCall call;
    call.function = &function;
    handOver(&call);
    bool posted = false;
    {
        IgnoreQueuedCallAccesses ignore;
        posted = QMetaObject::invokeMethod(
            app,
            [&call]() {
                takeOver(&call);
                try {
                    (*call.function)();
                } catch (...) {
                    // An exception must not leave a queued call: it would end the main thread's event loop.
                    call.error = std::current_exception();
                }
                handOver(&call);
            },
            Qt::BlockingQueuedConnection);
    }
    takeOver(&call);
    if (!posted)
        throw PRXException(QStringLiteral("PRXBlockRunner::start: the work could not be queued to the main thread"),
                           -1);
    if (call.error)
        std::rethrow_exception(call.error);
}

void PRXBlockRunner::servePending()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::sendPostedEvents(app, QEvent::MetaCall);
}
