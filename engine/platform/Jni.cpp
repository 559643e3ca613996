/*
 * Calls static Java methods from native code and converts text between UTF-8 and UTF-16. Both
 * callStaticVoidMethod overloads go through callStatic, which takes the thread's environment from
 * getEnv, looks up the class and then the method, journals the outcome and only then makes the
 * call. They share one VM pointer, so setJavaVM has to run first; until then lookups fail. Pending
 * Java exceptions are cleared along the way, because JNI permits very few calls while one is
 * pending.
 */
#include "engine/platform/Jni.h"

#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {
// Untyped so that setJavaVM and getJavaVM also build without the JNI headers.
void* g_vm = nullptr;

#ifdef ENGINE_HAVE_JNI
// Detaches a thread that getEnv() attached, when the thread ends.
struct ThreadDetacher {
  // Stays null on threads the JVM had already attached, so those are not detached here.
  JavaVM* vm = nullptr;
  ~ThreadDetacher() {
    if (vm) vm->DetachCurrentThread();
  }
};
thread_local ThreadDetacher t_detacher;

std::u16string utf8ToUtf16(const std::string& bytes) {
  // Cleaning first lets the loop trust each lead byte and read its continuation bytes without a
  // bounds check.
  std::string text = toValidUtf8(bytes);
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: C3 A9 has length 2, and (3 << 6) | 0x29 makes U+00E9.
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += len;
    if (cp >= 0x10000) {
      // Above U+FFFF a surrogate pair is needed: U+1F600 leaves 0xF600, giving D83D and DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string utf16ToUtf8(const jchar* units, jsize count) {
  std::string out;
  out.reserve(static_cast<size_t>(count));
  for (jsize i = 0; i < count; ++i) {
    char32_t u = units[i];
    // The bounds test comes before the look at the next unit, so a high surrogate at the very end
    // counts as unpaired.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      appendUtf8(out, 0xFFFD);  // unpaired surrogate
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

// Logs and clears a pending exception thrown by a called method.
void reportException(JNIEnv* env, const std::string& className, const std::string& methodName) {
  // The throwable is fetched before the clear, which would drop it, and the clear precedes
  // FindClass, which may not run with an exception pending.
  jthrowable thrown = env->ExceptionOccurred();
  env->ExceptionClear();
  std::string what = "an exception";
  jclass objectClass = env->FindClass("java/lang/Object");
  if (thrown && objectClass) {
    jmethodID toString = env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;");
    auto text = toString ? static_cast<jstring>(env->CallObjectMethod(thrown, toString)) : nullptr;
    // toString can itself throw or return null; the generic wording then stays.
    if (env->ExceptionCheck()) env->ExceptionClear();
    else if (text) what = JniHelper::toStdString(env, text);
    if (text) env->DeleteLocalRef(text);
  }
  if (env->ExceptionCheck()) env->ExceptionClear();
  if (objectClass) env->DeleteLocalRef(objectClass);
  if (thrown) env->DeleteLocalRef(thrown);
  logWrite(LogPriority::Warn, "engine", toValidUtf8(className + "." + methodName) + " threw " + what);
}
#endif

bool callStatic(const std::string& className, const std::string& methodName, const std::string& signature,
                const std::string* arg) {
  bool found = false;
#ifdef ENGINE_HAVE_JNI
  JNIEnv* env = JniHelper::getEnv();
  jclass cls = env ? env->FindClass(className.c_str()) : nullptr;
  if (env && env->ExceptionCheck()) env->ExceptionClear();  // class missing
  jmethodID method = cls ? env->GetStaticMethodID(cls, methodName.c_str(), signature.c_str()) : nullptr;
  if (env && env->ExceptionCheck()) {  // method missing
    env->ExceptionClear();
    method = nullptr;
  }
  found = method != nullptr;
#endif
  // Recorded before the call, so the entry precedes anything the Java method journals, and failed
  // lookups are recorded too.
  Journal::record("java", {{"class", toValidUtf8(className)}, {"method", toValidUtf8(methodName)}, {"found", found}});
#ifdef ENGINE_HAVE_JNI
  if (found) {
    if (arg) {
      jstring text = JniHelper::toJString(env, *arg);
      env->CallStaticVoidMethod(cls, method, text);
      // A native thread has no return to Java that would free local references, so they are
      // deleted here.
      if (text) env->DeleteLocalRef(text);
    } else {
      env->CallStaticVoidMethod(cls, method);
    }
    if (env->ExceptionCheck()) reportException(env, className, methodName);
  }
  if (cls) env->DeleteLocalRef(cls);
#else
  (void)signature;
  (void)arg;
#endif
  return found;
}
}  // namespace

void JniHelper::setJavaVM(void* vm) { g_vm = vm; }
void* JniHelper::getJavaVM() { return g_vm; }

JNIEnv* JniHelper::getEnv() {
#ifdef ENGINE_HAVE_JNI
  auto* vm = static_cast<JavaVM*>(g_vm);
  if (!vm) return nullptr;
  JNIEnv* env = nullptr;
  jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (state == JNI_OK) return env;
  if (state == JNI_EDETACHED && vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) == JNI_OK) {
    // Set only after a successful attach; later calls on this thread get JNI_OK above and do not
    // attach again.
    t_detacher.vm = vm;
    return env;
  }
  logPrint(LogPriority::Error, "engine", "cannot get a Java environment for this thread");
#endif
  return nullptr;
}

bool JniHelper::callStaticVoidMethod(const std::string& className, const std::string& methodName,
                                     const std::string& signature) {
  // The null argument selects the call without parameters, so the signature must be "()V"; the
  // overload below needs "(Ljava/lang/String;)V".
  return callStatic(className, methodName, signature, nullptr);
}

bool JniHelper::callStaticVoidMethod(const std::string& className, const std::string& methodName,
                                     const std::string& signature, const std::string& arg) {
  return callStatic(className, methodName, signature, &arg);
}

#ifdef ENGINE_HAVE_JNI
std::optional<std::string> JniHelper::toOptionalString(JNIEnv* env, jstring text) {
  if (!env || !text) return std::nullopt;
  // The length is needed because the characters are not guaranteed to end in a zero.
  jsize length = env->GetStringLength(text);
  const jchar* units = env->GetStringChars(text, nullptr);
  if (!units) {
    if (env->ExceptionCheck()) env->ExceptionClear();
    return std::nullopt;
  }
  std::string out = utf16ToUtf8(units, length);
  env->ReleaseStringChars(text, units);
  return out;
}

// A null or unreadable string looks the same as an empty one here; toOptionalString tells them
// apart.
std::string JniHelper::toStdString(JNIEnv* env, jstring text) { return toOptionalString(env, text).value_or(""); }

jstring JniHelper::toJString(JNIEnv* env, const std::string& text) {
  if (!env) return nullptr;
  std::u16string units = utf8ToUtf16(text);
  static_assert(sizeof(jchar) == sizeof(char16_t));
  jstring out = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
  // A failed NewString leaves an exception and returns null, so callers must expect null.
  if (env->ExceptionCheck()) env->ExceptionClear();
  return out;
}

std::vector<std::optional<std::string>> JniHelper::toStringVector(JNIEnv* env, jobjectArray array) {
  std::vector<std::optional<std::string>> out;
  if (!env || !array) return out;
  jsize count = env->GetArrayLength(array);
  out.reserve(static_cast<size_t>(count));
  for (jsize i = 0; i < count; ++i) {
    auto element = static_cast<jstring>(env->GetObjectArrayElement(array, i));
    out.push_back(toOptionalString(env, element));
    // Freed on each pass so a long array does not fill the local reference table.
    if (element) env->DeleteLocalRef(element);
  }
  return out;
}
#endif

}  // namespace engine
