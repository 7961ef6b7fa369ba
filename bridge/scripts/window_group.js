// Drag regions: a left mousedown in a region asks the shell to move the window.
const bridge = window.__VANTORO_BRIDGE__;
const osName = __VT_OS_NAME__;
const attribute = 'data-vantoro-drag-region';
const clickableTags = new Set(['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY']);
const clickableRoles = new Set(['button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option']);

function isClickable(element) {
  if (clickableTags.has(element.tagName)) return true;
  const editable = element.getAttribute('contenteditable');
  if (editable !== null && editable !== 'false') return true;
  const tabindex = element.getAttribute('tabindex');
  if (tabindex !== null && tabindex !== '-1') return true;
  const role = element.getAttribute('role');
  return role !== null && clickableRoles.has(role);
}

function inDragRegion(event) {
  for (const element of event.composedPath()) {
    if (!(element instanceof HTMLElement)) continue;
    const value = element.getAttribute(attribute);
    if (value === null) {
      if (isClickable(element)) return false;
      continue;
    }
    if (value === 'false') return false;
    if (value === 'deep') return true;
    if (value === '' || value === 'true') return element === event.target;
  }
  return false;
}

// The shell refuses these commands here; the page needs no console noise for it.
const request = (command) => bridge.invoke('plugin:window|' + command).catch(() => {});

let doubleClickAt = null;
document.addEventListener('mousedown', (event) => {
  if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2) || !inDragRegion(event)) return;
  if (event.detail === 2 && osName === 'macos') {
    // The system maximises on the mouseup of a double click, not on its mousedown.
    doubleClickAt = [event.clientX, event.clientY];
    return;
  }
  event.preventDefault();
  event.stopImmediatePropagation();
  request(event.detail === 2 ? 'internal_toggle_maximize' : 'start_dragging');
});

if (osName === 'macos') {
  document.addEventListener('mouseup', (event) => {
    if (event.button !== 0 || event.detail !== 2 || doubleClickAt === null) return;
    const [x, y] = doubleClickAt;
    if (event.clientX === x && event.clientY === y && inDragRegion(event)) request('internal_toggle_maximize');
  });
}
