/*
 * Shows the introduction of one level, a text panel with voice lines, and then opens that level's
 * scene. The global Introductionlevel selects the text, the voices, the route and the scene, both
 * when the screen is built and when it is left. Two paths lead to LevelNavigate: the voice
 * sequence reaching its end, or a tap on the skip picture, which gets there half a second later.
 * StartIntroduction has to run after the description label is made, because it fills that label
 * in.
 */
#include "screens/IntroductionScreen.h"

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "screens/LevelRoutes.h"
#include "state/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"
#include "toolkit/ScenePreload.h"
#include "toolkit/SceneRegistry.h"
#include "toolkit/VoiceOver.h"

namespace {

// What each level's introduction says: its description and its voice lines, played in order
// after kVoiceDelay. Level 21 has neither; only the skip button leaves it.
struct LevelIntroduction {
  const char* text;
  // A level with fewer than three lines leaves the remaining entries zero-filled, so their file is
  // null. StartIntroduction takes a null first file to mean that the level has no introduction to
  // play.
  VoiceLine voices[3];
};

// Rows are found by position, the level less kFirstLevel, and the numbers beside them are only
// comments: a row inserted or removed in the middle gives every later level the wrong text and
// voices. The numbers in the file names do not follow the levels, for example level 1 plays
// Introduction_5 and level 5 plays Introduction_3. Where a text is split over two literals they
// join directly, so the space before the break has to stay.
constexpr LevelIntroduction kIntroductions[kLastLevel] = {
    // 1
    {"هيا نقدم للطفلة الصغيرة حماما دافئا و لطيفا، ولا تنسي استخدام الصابون و الشامبو الخاص بالاطفال حتى لا تؤذي "
     "عينيها",
     {{"Introduction_5.mp3", 4.4f}, {"Introduction_5_2.mp3", 6.3f}}},
    // 2
    {"الفتاة الصغيرة لديها حفلة في المدرسة اليوم، وهي بحاجة لاختبار  زي مناسب، هيا بنا نلقي نظرة على خزانة الملابس فهي "
     "تحتوي الكثير من الفساتين و الاحذية و الاكسسوارات الجميلة",
     {{"Introduction_1.mp3", 3.9f}, {"Introduction_1_2.mp3", 7.8f}, {"Introduction_1_3.mp3", 5.5f}}},
    // 3
    {"الفتاة الصغيرة تشعر بالجوع بعد ساعات من اللعب في غرفة الالعاب، هيا نعتني بها جيدا ونعد لها وجبة لذيذة من الاطباق "
     "التي تحبها مع بعض العصير الطازج",
     {{"Introduction_2.mp3", 5.9f}, {"Introduction_2_2.mp3", 2.5f}, {"Introduction_2_3.mp3", 6.9f}}},
    // 4
    {"الفتاة الصغيرة تشعر بالنعاس بعد يوم طويل مليئ باللعب و النشاطات، هيا نقدم لها زجاجة الحليب و ننظف اسنانها ثم "
     "نحكي لها قصة جميلة قبل النوم",
     {{"Introduction_4.mp3", 6.4f}, {"Introduction_4_2.mp3", 4.8f}, {"Introduction_4_3.mp3", 3.6f}}},
    // 5
    {"هيا نقوم بتلوين و تزين بعض الصور التذكارية معا، اختاري الالوان و الملصقات التي تحبينها",
     {{"Introduction_3.mp3", 9.3f}}},
    // 6
    {"لا بد من تنظيف الاسنان و ترتيب الشعر وتناول وجبة افطار صحي و اختيار ملابس جميلة ومناسبة قبل الذهاب الى العمل",
     {{"Introduction_6.mp3", 3.4f}, {"Introduction_6_2.mp3", 3.0f}, {"Introduction_6_3.mp3", 4.9f}}},
    // 7
    {"قومي بجمع الاغراض الموضحة في القائمة قبل انتهاء الوقت، اضغطي زر البحث اذا احتجتي الى المساعدة",
     {{"Introduction_9.mp3", 4.9f}, {"Introduction_9_2.mp3", 3.9f}}},
    // 8
    {"اختاري الملابس الجميلة فقط لتفوزي بهذه اللعبة", {{"Introduction_7.mp3", 4.4f}}},
    // 9
    {"قدمي الطعام اللذيذ و العصير الطازج للزبائن، واحرصي على المحافظة على نظافة الطاولة طوال الوقت، كما يمكنكي تقديم "
     "الالعاب المجانية للاطفال لجعلهم يشعرون بالفرح",
     {{"Introduction_10.mp3", 4.2f}, {"Introduction_10_2.mp3", 5.3f}, {"Introduction_10_3.mp3", 7.3f}}},
    // 10
    {"المحافظة على نظافة المطعم امر ضروري جدا، لذلك يجب عليكي جمع الاطباق المتسخة باستمرار ولكن انتبهي ولا تجمعي "
     "الاطباق الممتلئة لان هذا سوف يغضب الزبائن",
     {{"Introduction_8.mp3", 4.8f}, {"Introduction_8_2.mp3", 4.5f}, {"Introduction_8_3.mp3", 7.4f}}},
    // 11
    {"اوووه لا.. هناك صخرة كبيرة تسد الطريق وهذا يشكل خطر كبيرا على المسافرين، هيا نقوم بتكسيرها لقطع صغيرة ونضعها على "
     "جانبي الطريق",
     {{"Introduction_22.mp3", 9.2f}, {"Introduction_22_2.mp3", 6.5f}}},
    // 12
    {"اوووه لا.. هناك جذع شجرة كبير يسد الطريق وهذا يشكل خطر كبيرا على المسافرين، هيا نقوم بتقطيع الجذع لقطع صغيرة "
     "ونضعها على جانبي الطريق",
     {{"Introduction_23.mp3", 9.0f}, {"Introduction_23_2.mp3", 6.8f}}},
    // 13
    {"هناك بعض الانابيب المتساقطة من الشاحنة، هيا نقوم باعادة الى مكانها باستخدام الرافعة",
     {{"Introduction_24.mp3", 4.2f}, {"Introduction_24_2.mp3", 5.0f}}},
    // 14
    {"اووه لا...المبنى يحترق وهناك بعض الاشخاص العالقين فيه، انتي في فريق الاطفاء وعليكي مساعدتهم للخروج من المبنى "
     "بسلام",
     {{"Introduction_25.mp3", 6.5f}, {"Introduction_25_2.mp3", 7.1f}}},
    // 15
    {"سيارة الاطفاء متسخة جدا وهي بحاجة للاصلاح والتجهيز، هيا نقوم بتنظيفها و اصلاحها و تنزينها لتصبح جاهزة للمهمة "
     "القادمة",
     {{"Introduction_26.mp3", 6.5f}, {"Introduction_26_2.mp3", 7.2f}}},
    // 16
    {"هناك نداء استغاثة من طفلة صغيرة .. يبدو ان قطتها عالقة على الشجرة، الطفلة ستكون سعيدة باستعادة قطتها الصغير، هيا "
     "نقوم بانقاذ القطة باستخدام السلم",
     {{"Introduction_27.mp3", 7.4f}, {"Introduction_27_2.mp3", 4.8f}, {"Introduction_27_3.mp3", 4.1f}}},
    // 17
    {"حياة النجمات ليست سهلة ابدا كما تبدو، فعليكي الاستيقاظ باكرا كي لا تتاخري عن جدول المواعيد، كما يجب عليكي ترتيب "
     "الشعر و تنظيف الاسنان و تناول وجبة الافطار قبل الانطلاق",
     {{"Introduction_11.mp3", 4.2f}, {"Introduction_11_2.mp3", 6.0f}, {"Introduction_11_3.mp3", 8.1f}}},
    // 18
    {"اووه لا…غرفة النوم بحاجة الى الكثير من الترتيب، هيا نقوم بترتيب الاغراض في الصناديق بشكل مناسب",
     {{"Introduction_15.mp3", 5.6f}, {"Introduction_15_2.mp3", 5.0f}}},
    // 19
    {"من الضروري جدا المحافظة على رشاقتكي و نشاطكي حتى تكوني نجمة ناجحة، لذلك عليكي الذهاب الى الجيم و القيام "
     "بالتمارين الرياضية بشكل يومي",
     {{"Introduction_18.mp3", 8.0f}, {"Introduction_18_2.mp3", 7.2f}}},
    // 20
    {"وجبة الافطار وجبة اساسية في حياة النجمات، ويجب ان تحتوي على طعام صحي و بعض الفواكه و العصير الطازج، كي تساعدكي "
     "في الحصول على الطاقة اللازمة لبداية النهار بشكل صحيح",
     {{"Introduction_12.mp3", 4.9f}, {"Introduction_12_2.mp3", 6.3f}, {"Introduction_12_3.mp3", 6.5f}}},
    // 21
    {"", {}},
    // 22
    {"نجمتنا الجميلة تقضي عطلة نهاية الاسبوع على الشاطئ، هيا نقدم لها العصير الطازج و الايسكريم اللذيذ حتى لا تشعر "
     "بالحر",
     {{"Introduction_19.mp3", 5.4f}, {"Introduction_19_2.mp3", 6.9f}}},
    // 23
    {"لا بد حزم الامتعة الضرورية قبل مغادرة المنزل، احرصي على اضافة كل ماتحتاجه نجمتنا الجميلة خلال التصوير",
     {{"Introduction_13.mp3", 5.3f}, {"Introduction_13_2.mp3", 6.3f}}},
    // 24
    {"اووه لا صديقتنا الجميلة اضاعت دفتر مذكراتها و هي بحاجة اليه الان، هيا بنا نساعدها في البحث عنه بين الاغراض "
     "المبعثرة",
     {{"Introduction_21.mp3", 8.0f}, {"Introduction_21_2.mp3", 5.3f}}},
    // 25
    {"حان وقت التصوير، لكن المكان ليس جاهزا تماما بعد، هيا بنا نتفقد الاضاءة و الكاميرات و الكراسي معا، ونصلحها اذا "
     "كانت بحاجة الى الاصلاح",
     {{"Introduction_16.mp3", 6.0f}, {"Introduction_16_2.mp3", 4.9f}, {"Introduction_16_3.mp3", 3.8f}}},
    // 26
    {"جلسة التصوير هذه مهمة جدا لنجمتنا الجميلة، هيا نساعدها في اختيار فستان مميز و خلفية مناسبة للصورة",
     {{"Introduction_14.mp3", 4.8f}, {"Introduction_14_2.mp3", 6.3f}}},
    // 27
    {"لقد قامت صديقتنا الجميلة بعمل رائع واستحقت الفوز بجائزة نجمة العام، هيا بنا نساعدها في استلام الجائزة و التقاط "
     "بعض الصور التذكارية",
     {{"Introduction_17.mp3", 7.6f}, {"Introduction_17_2.mp3", 6.3f}}},
};

constexpr float kVoiceDelay = 0.5f;
// Leaves time for the skip picture's scale effect to be seen before the scene changes.
constexpr float kSkipToLevelSeconds = 0.5f;
constexpr float kLevelFadeSeconds = 1.0f;
constexpr float kKeyBackDelay = 1.0f;
constexpr float kDescriptionFontSize = 35;
constexpr float kLevel4FontSize = 30;  // its text is the longest
constexpr float kTallBackgroundScaleY = 1.26f;

}  // namespace

// Takes design coordinates and scales them to the screen. Every picture goes in at z 0, so the
// order of the calls in init decides what covers what, and the background has to come first. The
// result is null when the file is missing, so callers test it before using it.
engine::Sprite* IntroductionScreen::addPicture(const char* file, float x, float y) {
  engine::Sprite* sprite = engine::Sprite::create(file);
  if (!sprite) return nullptr;  // the texture cache has logged the missing file
  sprite->setPosition(x * ScreenFactorX(), y * ScreenFactorY());
  addChild(sprite, 0);
  return sprite;
}

bool IntroductionScreen::init() {
  if (!SceneLayer::init()) return false;
  ReportLevelScreen("Pellivar : IntroductionScreen");

  background_ = addPicture("MS_bg.jpg", 384, 512);
  addPicture("ph10_mainpanal_Transtran_Image.png", 384, 512);
  if (engine::Sprite* panel = addPicture("DVPpopupBg.png", 400, 513)) panel->setScale(2.0f);
  // Half of I5_Height comes off the heights at the top and is added to the skip picture's height
  // at the bottom, which draws both towards the middle. A value of 40 would put this picture at
  // 832 instead of 852 and the skip picture at 198 instead of 178. The title repeats the same
  // expression to stay on this picture, so the two must be changed together.
  addPicture("introductiontextpopup.png", 409, 852 - 0.5f * static_cast<float>(I5_Height));

  title_ = engine::Label::createWithSystemFont("مقدمة", "Arial", 40);
  if (title_) {
    title_->setTextColor(engine::Color4B(0, 0, 0, 255));
    title_->setPosition(411 * ScreenFactorX(), (852 - 0.5f * static_cast<float>(I5_Height)) * ScreenFactorY());
    addChild(title_, 0);
  }
  // Kept because the touch handler tests taps against its box; if the picture is missing, no tap
  // skips and only the end of the voices leaves the screen.
  skip_ = addPicture("SettingSkip.png", 404, 178 + 0.5f * static_cast<float>(I5_Height));

  // Starts empty, and stays so for a level without an introduction. The fixed 500 by 500 box wraps
  // the text and centres its lines.
  description_ = engine::Label::createWithSystemFont("", "Arial", kDescriptionFontSize, engine::Size(500, 500),
                                                     engine::TextHAlignment::Center);
  if (description_) {
    description_->setPosition(404 * ScreenFactorX(), (10 + 498) * ScreenFactorY());
    addChild(description_, 0);
  }

  StartIntroduction();

  SquashForTallPhone(background_, kTallBackgroundScaleY);
  // Input comes last, so that a tap cannot arrive before the skip picture and the voice sequence
  // are in place.
  SetUpSceneInput(kKeyBackDelay);
  return true;
}

void IntroductionScreen::StartIntroduction() {
  // This test also comes before the level is used as an index into the introductions, so a level
  // without a route never reaches the table.
  const LevelRoute* route = findLevelRoute(Introductionlevel);
  if (!route) return;  // callers never open an introduction of another level
  // The level's pictures are decoded while the introduction plays.
  PreloadNextScene(pickLevelScene(Introductionlevel));
  const LevelIntroduction& intro = kIntroductions[Introductionlevel - kFirstLevel];
  if (!intro.voices[0].file) return;  // level 21: no text, no voice

  if (description_) {
    if (Introductionlevel == 4) description_->setSystemFontSize(kLevel4FontSize);
    description_->setString(intro.text);
  }
  // The sequence runs as an action of this screen, which is what lets its last step use the
  // captured pointer. StartLeaving cancels it along with the other actions, so a skipped
  // introduction does not navigate a second time when its voices would have ended.
  runAction(VoiceOver().wait(kVoiceDelay).say(intro.voices).then([this] { LevelNavigate(); }).action());
}

bool IntroductionScreen::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  // StartLeaving comes last in the condition because it acts as well as answers: only a tap inside
  // the skip picture may trigger it, and it refuses once leaving has begun, so a second tap does
  // nothing. It also stops effects and cancels timers and actions, which is why the tap sound, the
  // scale effect and the timer below must all be started after it.
  if (skip_ && skip_->getBoundingBox().containsPoint(touchPoint()) && StartLeaving()) {
    TapSound();
    // This switches off input for the whole engine, not just this screen; the next scene's own
    // input setup has to switch it back on.
    Touch_Disable();
    ScaleInOutEffect(skip_);
    scheduleOnce(&IntroductionScreen::LevelNavigate, kSkipToLevelSeconds);
  }
  // The touch is claimed wherever it lands, on the skip picture or not.
  return true;
}

// Runs either as the last step of the voice sequence, when nothing has started leaving yet, or
// from the skip timer, after StartLeaving.
void IntroductionScreen::LevelNavigate(float /*dt*/) {
  // Cuts off any voice or tap sound still playing, so that it does not run on into the level.
  engine::AudioPlayer::instance().stopAllEffects();
  unscheduleAllCallbacks();

  const LevelRoute* route = findLevelRoute(Introductionlevel);
  if (!route) return;
  const char* scene = pickLevelScene(Introductionlevel);
  SceneFactory factory = findSceneFactory(scene);
  if (!factory) {
    // Called only for its log message; its result is dropped and this screen stays up.
    createSceneNamed(scene);  // logs that the scene is not part of the build
    return;
  }
  // The factory is handed over rather than a finished scene, so LeaveTo makes the scene itself.
  // The kind of transition comes from the level's route, while its length is the same for every
  // level.
  LeaveTo(factory, route->transition, kLevelFadeSeconds);
}
