/*
 * Tests the cross-thread path of the updater state: posts made on UpdaterState from any thread
 * reach the StateRelay returned by mainForm(), and a View connected with queued connections
 * receives them on its own thread, in posting order. A second test checks that
 * UpdaterState::Instance() yields one object however many threads ask for it at once.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QThread>
#include <set>
#include <thread>
#include <vector>

#include "updater/app/StateRelay.h"
#include "updater/app/UpdaterState.h"

namespace {

// Stands in for the window: receives on its own (here: the test's) thread.
struct View : QObject {
    QStringList texts;
    QStringList titles;
    QList<QPair<int, int>> counts;
    QThread* deliveredOn = nullptr;

    void Connect(StateRelay* relay) {
        connect(
            relay, &StateRelay::StateText, this,
            [this](const QString& t) {
                texts << t;
                deliveredOn = QThread::currentThread();
            },
            Qt::QueuedConnection);
        connect(
            relay, &StateRelay::TitleText, this, [this](const QString& t) { titles << t; },
            Qt::QueuedConnection);
        connect(
            relay, &StateRelay::FileCounts, this,
            [this](int done, int total) {
                counts.append({done, total});
            },
            Qt::QueuedConnection);
    }
};

// Pumps the event loop until done() holds or ten seconds pass, so a delivery that never comes ends
// the test instead of hanging it.
void ProcessEventsUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

TEST(StateRelay, PostsFromAWorkerArriveOnTheViewsThreadInOrder) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // Queued connections deliver through this thread's event loop, which needs the application
    // object to exist first.
    QCoreApplication application(argc, argv);
    UpdaterState& state = UpdaterState::Instance();

    state.PostStateText("before any view");  // nobody listens: nothing happens

    View view;
    view.Connect(state.mainForm());
    std::thread worker([&state] {
        state.PostTitleText("Title");
        for (int i = 1; i <= 3; ++i) {
            state.PostFileCounts(i, 3);
        }
        state.PostStateText("done");
    });
    worker.join();
    // Waiting on the text alone is enough: it was posted last and delivery keeps posting order, so
    // the title and counts have arrived by then.
    ProcessEventsUntil([&] { return !view.texts.isEmpty(); });

    EXPECT_EQ(view.texts, QStringList{"done"});
    EXPECT_EQ(view.titles, QStringList{"Title"});
    EXPECT_EQ(view.counts, (QList<QPair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(view.deliveredOn, QThread::currentThread());

    // A view that is gone: posts made while it existed and after are dropped without harm.
    auto* gone = new View;
    gone->Connect(state.mainForm());
    state.PostStateText("queued for a view about to go");
    // Deleting the receiver disconnects it, so its queued delivery is dropped while the remaining
    // view still gets both posts.
    delete gone;
    state.PostStateText("after the view");
    QCoreApplication::processEvents();
    EXPECT_EQ(view.texts, (QStringList{"done", "queued for a view about to go", "after the view"}));
}

TEST(UpdaterState, InstanceIsOneRecordAcrossThreads) {
    std::vector<std::thread> threads;
    std::vector<UpdaterState*> seen(8);
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = &UpdaterState::Instance(); });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<UpdaterState*>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(UpdaterState::Instance().phase.load(), 1);
}

}  // namespace
