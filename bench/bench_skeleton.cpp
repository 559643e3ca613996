// Posing cost: 20 skeletons of 60 bones each, every bone keyed for rotate, translate and scale,
// advanced one frame at a time. Goal: under 0.2 ms per frame on one core.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonPose.h"

namespace {

constexpr int kBones = 60;
constexpr int kSkeletons = 20;

// A tree of bones (each the child of bone i / 2), one slot per bone, and two animations keying
// every bone.
std::string makeSkeletonJson() {
  std::string bones, slots, attachments, keyed, keyed2;
  for (int i = 0; i < kBones; ++i) {
    std::string name = "b" + std::to_string(i);
    std::string sep = i ? "," : "";
    bones += sep + "{\"name\":\"" + name + "\"" +
             (i ? ",\"parent\":\"b" + std::to_string((i - 1) / 2) + "\",\"x\":12,\"rotation\":10" : "") + "}";
    slots += sep + "{\"name\":\"s" + std::to_string(i) + "\",\"bone\":\"" + name + "\",\"attachment\":\"q\"}";
    attachments += sep + "\"s" + std::to_string(i) + "\":{\"q\":{\"region\":\"quad\",\"x\":6}}";
    keyed +=
        sep + "\"" + name +
        "\":{\"rotate\":[{\"time\":0,\"angle\":0},{\"time\":0.3,\"angle\":20},{\"time\":0.7,\"angle\":-15},"
        "{\"time\":1,\"angle\":0}],"
        "\"translate\":[{\"time\":0,\"x\":0,\"y\":0},{\"time\":0.5,\"x\":3,\"y\":-2},{\"time\":1,\"x\":0,\"y\":0}],"
        "\"scale\":[{\"time\":0,\"x\":1,\"y\":1},{\"time\":0.5,\"x\":1.1,\"y\":0.9,\"curve\":\"stepped\"},"
        "{\"time\":1,\"x\":1,\"y\":1}]}";
    keyed2 += sep + "\"" + name + "\":{\"rotate\":[{\"time\":0,\"angle\":5},{\"time\":2,\"angle\":-5}]}";
  }
  return "{\"bones\":[" + bones + "],\"slots\":[" + slots + "],\"attachments\":{" + attachments +
         "},\"animations\":{\"move\":{\"duration\":1,\"bones\":{" + keyed + "}},\"sway\":{\"duration\":2,\"bones\":{" +
         keyed2 + "}}}}";
}

using engine::AnimationState;
using engine::SkeletonData;
using engine::SkeletonPose;

struct Rig {
  explicit Rig(std::shared_ptr<const SkeletonData> d) : pose(d), state(d) {}
  SkeletonPose pose;
  AnimationState state;
};

void BM_PoseTwentySkeletonsPerFrame(benchmark::State& st) {
  std::string error;
  auto data = engine::SkeletonData::parse(makeSkeletonJson(), "bench.json", "bench.png\nquad 0 0 12 6\n", "bench.atlas",
                                          1, error);
  if (!data) {
    st.SkipWithError(error.c_str());
    return;
  }
  std::vector<std::unique_ptr<Rig>> rigs;
  for (int i = 0; i < kSkeletons; ++i) {
    rigs.push_back(std::make_unique<Rig>(data));
    rigs.back()->state.setAnimation(0, "move", true);
    rigs.back()->state.setAnimation(1, "sway", true);  // a second track over the first
    rigs.back()->state.advance(13000 * i, rigs.back()->pose);  // out of step
  }
  for (auto _ : st) {
    for (auto& rig : rigs) rig->state.advance(16667, rig->pose);
    benchmark::DoNotOptimize(rigs.front()->pose.getBones().back()->getWorldX());
  }
  st.SetLabel("per frame: 20 skeletons x 60 bones");
}
BENCHMARK(BM_PoseTwentySkeletonsPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
