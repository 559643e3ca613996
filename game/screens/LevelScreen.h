#pragma once
// The job and level selection: every page (the job list, each job's tiles, the fashion model's
// two pages) sits on one page container, and the screen shows one page by placing the container.
// The page is chosen once, at creation, from `Introductionlevel`: 0 the job list, a level its
// job's page. Choosing a job opens a new LevelScreen on its page; choosing a level opens its
// introduction.
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "toolkit/SceneLayer.h"

class MoreAppBTNCommon;
class ParticleSetup;

class LevelScreen : public SceneLayerOf<LevelScreen> {
 public:
  bool init() override;

  // Returns true only when the screen was not busy and the touch hit nothing.
  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onKeyReleased(engine::KeyCode key, engine::Event* event) override;

  void CharacterAnimation(float dt);
  void Tap_Sound();

  static constexpr int kJobCount = 4;
  static constexpr int kJobTileCount = 5;  // the four jobs and the rate-us tile
  // The first level of each job, and the first level of the fashion model's second page.
  static constexpr int kJobFirstLevel[kJobCount + 1] = {1, 6, 11, 17, 28};
  static constexpr int kFashionSecondPageLevel = 23;

  engine::Layer* getPageContainer() const { return pages_; }
  engine::Sprite* getJobTile(int job) const { return jobTiles_[job - 1]; }  // 1 to 5
  engine::Sprite* getLevelTile(int level) const { return levelTiles_[level - 1]; }  // 1 to 27
  engine::Sprite* getHomeButton() const { return home_; }
  engine::Sprite* getBackButton() const { return back_; }
  engine::Sprite* getPreviousButton() const { return previous_; }
  engine::Sprite* getNextButton() const { return next_; }
  engine::SkeletonNode* getGirl() const { return girl_; }
  ParticleSetup* getParticles() const { return particles_; }
  MoreAppBTNCommon* getMoreButton() const { return moreButton_; }

 private:
  engine::Sprite* addButton(const char* file, float x, float y);
  void addLevelTiles();
  void addGirl();
  void addJobTiles();
  void choosePage();
  bool touchJobTile(engine::Vec2 pagePoint);
  bool touchLevelTile(engine::Vec2 pagePoint);
  void slideFashionPage(bool toSecond);

  engine::Sprite* background_ = nullptr;
  engine::Layer* pages_ = nullptr;
  engine::Sprite* title_ = nullptr;
  engine::Sprite* shadow_ = nullptr;
  engine::SkeletonNode* girl_ = nullptr;
  engine::Sprite* jobTiles_[kJobTileCount] = {};
  engine::Sprite* levelTiles_[27] = {};
  engine::Sprite* home_ = nullptr;
  engine::Sprite* back_ = nullptr;
  engine::Sprite* previous_ = nullptr;
  engine::Sprite* next_ = nullptr;
  ParticleSetup* particles_ = nullptr;
  MoreAppBTNCommon* moreButton_ = nullptr;
};
