/*
 * Turns a weapon id into objects on the shared object list and plays the firing sound. The first
 * switch builds the projectile, which belongs to the list from then on; the second plays the sound
 * of the weapons that do not bring their own.
 */
#include "weapons/launch.h"

#include "sound/sound.h"
#include "tanks/tank.h"
#include "weapons/airborne.h"
#include "weapons/behaviour.h"
#include "weapons/ground.h"
#include "weapons/shell.h"
#include "weapons/weapons.h"

int launch_weapon(tank_type& t, int id, float power) {
  // Checked first because neither switch rejects a bad id: it would fall through both and still
  // return 1.
  if (!weapon_valid(id)) return -1;
  switch (id) {
    case WEAPON_CANNON: object_list.list_add(new shell(launch_from_barrel(t, power))); break;
    case WEAPON_BOVINE: object_list.list_add(new bovine(t, power)); break;  // it moos as it is made
    case WEAPON_CLUSTERS:
    case WEAPON_MIRVS: {
      const barrel_launch l = launch_from_barrel(t, power);
      auto* c = new cluster_shell(l);
      if (id == WEAPON_MIRVS) {
        c->kind = 1;
        c->count = MIRV_WARHEADS;
        // Aimed up it splits at the top of its arc; level or down, on impact.
        const aim_vector d = aim_direction(t.heading, t.elevation - BARREL_LIFT - t.pitch);
        // A negative d.S points up: -20000 gives 20000 < 1, so armed is 0, while 0 or 20000 gives
        // 1.
        c->armed = -d.S < 1 ? 1 : 0;
      }
      object_list.list_add(c);
      break;
    }
    case WEAPON_JAFFA: object_list.list_add(new jaffa_rocket(launch_from_barrel(t, power))); break;
    case WEAPON_MOLES: object_list.list_add(new mole(t, power)); break;
    // Adds no object. emit_flames waits until power * 320 passes this count, so 200 left from an
    // earlier burst would hold back puffs until power passed 0.625.
    case WEAPON_FLAME: t.flame_emitted = 0; break;
    case WEAPON_DABOMBS: object_list.list_add(new da_bomb(launch_from_barrel(t, power), power)); break;
    case WEAPON_FIESTAS: object_list.list_add(new fiesta(t, power)); break;
    case WEAPON_RAG: object_list.list_add(new rag(t)); break;
    case WEAPON_AIR:
    case WEAPON_SUPER_AIR:
      object_list.list_add(new air_strike(launch_from_barrel(t, power), id == WEAPON_SUPER_AIR));
      break;
    case WEAPON_MISSLES: launch_missiles(t); break;  // each missile sounds as it leaves
    case WEAPON_LASERS: t.laser_emitted = 0; break;
  }
  switch (id) {
    case WEAPON_CANNON:
    case WEAPON_CLUSTERS:
    case WEAPON_MIRVS:
    case WEAPON_DABOMBS:
    case WEAPON_AIR:
    case WEAPON_SUPER_AIR: sound.play_sample(SAMPLE_FIRE1); break;
    case WEAPON_JAFFA: sound.play_sample(SAMPLE_FIRE2); break;
    default: break;
  }
  // Means the id was valid; the result of list_add is not passed on.
  return 1;
}
