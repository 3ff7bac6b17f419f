// Animation: curves and easing, the animator state machine, timelines.
//
// Index
//   curve.h     Keyframe, AnimationCurve (Hermite; EaseInOut, Linear, Constant),
//               EaseType, Ease::In/Out/InOut Quad, Cubic, Back, Elastic, SmoothStep, Tween
//   animator.h  AnimatorHash, AnimationClip + AnimationEvent, AnimatorParameter(Type),
//               AnimatorCondition(Mode), AnimatorTransition, AnimatorState, AnimatorLayer,
//               AnimatorController, AnimatorStateInfo, Animator (component)
//   timeline.h  Timeline (tracks, signals), TimelineDirector (component), DirectorWrapMode,
//               DirectorState, DirectorUpdateMode
//
// Animators and directors both run in LateUpdate with the frame's scaled time (or unscaled,
// by their update mode): what Update, routines and delayed calls set acts in that frame.
#pragma once

#include "engine/anim/animator.h"
#include "engine/anim/curve.h"
#include "engine/anim/timeline.h"
