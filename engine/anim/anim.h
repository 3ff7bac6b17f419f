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
//   bone_clip.h BoneKey, BoneTrack, SampleBoneTrack, MakeBoneClip (clips that pose rigs)
//   parent_constraint.h  ParentConstraint, ConstraintSource (applied after LateUpdate)
//
// Animators and directors both run in LateUpdate with the frame's scaled time (or unscaled,
// by their update mode): what Update, routines and delayed calls set acts in that frame.
#pragma once

#include "engine/anim/animator.h"
#include "engine/anim/curve.h"
#include "engine/anim/timeline.h"
#include "engine/anim/bone_clip.h"
#include "engine/anim/parent_constraint.h"
