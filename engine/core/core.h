// Engine core, the one header game code includes.
//
// Index
//   object.h       Object, HideFlags, Ref<T> (absent once destroyed), Destroy, DontDestroyOnLoad
//   component.h    Component, Behaviour (lifecycle hooks, routines, Invoke by name)
//   transform.h    Transform hierarchy
//   game_object.h  GameObject (components, active state, search)
//   scene.h        Scene, SceneManager, AsyncOperation
//   engine.h       Engine loop, FindObjectOfType, ActivationBatch
//   prefab.h       Prefabs registry, Instantiate
//   coroutine.h    Coroutine and its waits;  task.h  Task<T>, Delay
//   time.h  random.h  clock.h  application.h  debug.h  event.h  json.h
#pragma once

#include "engine/core/application.h"
#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/debug.h"
#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/json.h"
#include "engine/core/object.h"
#include "engine/core/prefab.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
