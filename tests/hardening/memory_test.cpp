// A long evolution must not grow the heap from one generation to the next:
// every table is made once per run, and the windows and files reuse what
// they have. The heap is sampled each time the run hands control to the
// event loop, which it does once per generation once its progress dialog
// shows, and the run is cancelled after enough samples.

#include "hardening/hardening_support.h"

#include "dialog/korvelimpl.h"

#include <QApplication>
#include <QPointingDevice>
#include <QProgressDialog>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using hardening::BoxRecorder;
using hardening::System;
using hardening::WorkingFolder;

class HeapSampler : public QObject {
public:
    explicit HeapSampler(std::size_t wanted) : wanted_(wanted)
    {
        // Room for every sample now, so that the samples themselves do not
        // show up as growth.
        samples_.reserve(wanted);
        connect(&timer_, &QTimer::timeout, this, [this] { sample(); });
        timer_.start(0);
    }

    const std::vector<std::size_t>& samples() const { return samples_; }

private:
    void sample()
    {
        QProgressDialog* progress = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QProgressDialog*>(widget))
                progress = dialog;
        if (!progress)
            return;
        samples_.push_back(hardening::heap_in_use());
        if (samples_.size() == wanted_) {
            timer_.stop();
            progress->cancel();
        }
    }

    std::size_t wanted_;
    QTimer timer_;
    std::vector<std::size_t> samples_;
};

// The file buffers fill and empty as generations are written, so single
// samples swing by their size; the lowest sample of a stretch is taken
// right after a flush and is comparable from stretch to stretch.
std::size_t lowest(const std::vector<std::size_t>& samples, std::size_t from, std::size_t to)
{
    return *std::min_element(samples.begin() + from, samples.begin() + to);
}

TEST(Memory, StaysFlatOverGenerations)
{
    WorkingFolder folder;
    const System system{12, 8, 10};
    folder.write("gen.txt", system.gen_file());
    folder.write("star.txt", system.star_file());
    auto dialog = hardening::make_dialog(folder, system,
                                         {{"NGenerations", "100000"}, {"NObservations", "300"}});
    BoxRecorder boxes;
    // The toolkit makes its pointing device on the first enter event of a
    // shown window, whenever that comes; made now, it cannot fall between
    // two samples and pass for growth of the run.
    QPointingDevice::primaryPointingDevice();
    const std::size_t wanted = 400;
    HeapSampler sampler(wanted);
    dialog->run_slot();

    ASSERT_TRUE(BoxRecorder::texts().isEmpty());
    const std::vector<std::size_t>& samples = sampler.samples();
    ASSERT_EQ(samples.size(), wanted);
    // Buffers settle in the first generations; after that, a run that keeps
    // even a hundred bytes per generation would be thousands of bytes up.
    const long long growth = static_cast<long long>(lowest(samples, wanted - 100, wanted)) -
                             static_cast<long long>(lowest(samples, 20, 120));
    EXPECT_LT(growth, 4096) << "the heap grew by " << growth << " bytes over " << wanted - 120
                            << " generations";
}

} // namespace
