#pragma once
// The way to the app's Java side: keeps the JavaVM handed over when a JVM loads the library,
// finds static methods by class (slash form, "com/x/Y"), name and signature, and calls them.
// With no JVM (or a build without the JDK) every lookup fails and the call is skipped, exactly
// as for a missing method. Every call is journaled: "java" {class, method, found}.
#include <optional>
#include <string>
#include <vector>

#ifdef ENGINE_HAVE_JNI
#include <jni.h>
#else
struct JNIEnv_;
using JNIEnv = JNIEnv_;
#endif

namespace engine {

class JniHelper {
 public:
  static void setJavaVM(void* vm);  // a JavaVM*, or null to forget it
  static void* getJavaVM();
  // The calling thread's environment, attaching the thread when needed (detached again when
  // the thread ends). Null without a JVM.
  static JNIEnv* getEnv();

  // True when the method was found and called (also when it then threw; the exception is
  // logged and cleared). False when there is no JVM or the class or method is missing.
  static bool callStaticVoidMethod(const std::string& className, const std::string& methodName,
                                   const std::string& signature);
  // The same with one java.lang.String argument.
  static bool callStaticVoidMethod(const std::string& className, const std::string& methodName,
                                   const std::string& signature, const std::string& arg);

#ifdef ENGINE_HAVE_JNI
  // Text crosses as real UTF-16 (not the JVM's modified UTF-8), so any character survives.
  // Invalid UTF-8 bytes become U+FFFD; a null jstring gives "".
  static std::string toStdString(JNIEnv* env, jstring text);
  static std::optional<std::string> toOptionalString(JNIEnv* env, jstring text);  // null -> nullopt
  static jstring toJString(JNIEnv* env, const std::string& text);  // a local reference
  // Null elements become nullopt; a null array gives an empty vector.
  static std::vector<std::optional<std::string>> toStringVector(JNIEnv* env, jobjectArray array);
#endif
};

}  // namespace engine
